// The game's host functions for Lua: the only way interface scripts act on the game. Each is a thin adapter
// that reads its arguments, calls one operation of a subsystem and pushes its results.
#pragma once

#include <span>

struct lua_State;

namespace th {

using ScriptCFunction = int (*)(lua_State*);

struct ScriptFunction {
    const char* name;
    ScriptCFunction function;
};

// All 87 functions in their registration order ("RestartApp" first, the original 66 up to "OpenWeb", then
// this platform's and the game's additions).
std::span<const ScriptFunction> ScriptFunctionTable();

// The settings file that names the product web page ("webpage <address>").
inline constexpr const char* kWebConfigPath = ".\\Web.cfg";

} // namespace th
