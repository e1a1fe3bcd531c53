// Reading a host function's arguments and pushing its results: missing or wrong arguments read as nil text
// or 0; a name that finds no widget finds null.
#pragma once

#include <lua.hpp>

#include <cmath>
#include <limits>
#include <string>

#include "ui/IUIManager.h"

namespace th::host {

inline const char* TextArg(lua_State* L, int i) {
    const int type = lua_type(L, i);
    return type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tostring(L, i) : nullptr;
}

inline double Number(lua_State* L, int i) { return lua_isnumber(L, i) ? lua_tonumber(L, i) : 0; }

// Truncated toward zero; values an int cannot hold are pinned to its range.
inline int Integer(lua_State* L, int i) {
    const double v = std::trunc(Number(L, i));
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

inline bool Flag(lua_State* L, int i) { return Integer(L, i) != 0; }

inline int PushFlag(lua_State* L, bool value) {
    lua_pushnumber(L, value ? 1 : 0);
    return 1;
}

inline int PushNumber(lua_State* L, double value) {
    lua_pushnumber(L, value);
    return 1;
}

template <class T>
inline T* Find(lua_State* L, int i = 1) {
    const char* name = TextArg(L, i);
    if (!name || !g_uiManager) return nullptr;
    return FindWidget<T>(name);
}

// A text result.
inline int PushText(lua_State* L, const std::string& text) {
    lua_pushstring(L, text.c_str());
    return 1;
}

} // namespace th::host
