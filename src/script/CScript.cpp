// The Lua state and its host side: files through the file system, strings, globals and protected calls.
// Builds on the file system and the engine's console output; the host functions live in ScriptFunctions.
#include "script/CScript.h"

#include <lua.hpp>

#include <string>

#include "core/IEngine.h"
#include "fs/IFileSystem.h"
#include "script/ScriptFunctions.h"

namespace th {
namespace {

constexpr int kMaxScriptBytes = 16 << 20;
constexpr size_t kShownChunkName = 60;

// A statement used as its own chunk name can be long; the warning shows its start.
std::string ShortChunkName(const char* name) {
    std::string s = name ? name : "?";
    if (s.size() > kShownChunkName) s = s.substr(0, kShownChunkName) + "...";
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

} // namespace

CScript::~CScript() { Shutdown(); }

bool CScript::Init() {
    if (g_engine) g_engine->Print("Initializing Script System...\n");
    Shutdown();
    m_state = luaL_newstate();
    if (!m_state) return false;
    // Only these four: scripts get no io, os, package or debug.
    const lua_CFunction libraries[] = {luaopen_base, luaopen_table, luaopen_string, luaopen_math};
    for (lua_CFunction open : libraries) {
        lua_pushcfunction(m_state, open);
        lua_call(m_state, 0, 0);
    }
    if (g_engine) g_engine->Print("Register Script Function...\n");
    for (const ScriptFunction& f : ScriptFunctionTable()) {
        lua_pushcfunction(m_state, f.function);
        lua_setglobal(m_state, f.name);
    }
    return true;
}

void CScript::Shutdown() {
    if (m_state) lua_close(m_state);
    m_state = nullptr;
}

int CScript::Run(int loadStatus, const char* chunkName) {
    int status = loadStatus;
    if (status == 0) status = lua_pcall(m_state, 0, 0, 0);
    if (status != 0) {
        const char* message = lua_tostring(m_state, -1);
        if (g_engine) g_engine->Warning("Script error in %s: %s\n", ShortChunkName(chunkName).c_str(), message ? message : "?");
        lua_pop(m_state, 1);
    }
    return status;
}

bool CScript::DoFile(const char* path) {
    if (!path || !g_fileSystem) return false;
    IFile* file = g_fileSystem->Open(path, FileRead);
    if (!file) return false;
    // Packed and loose files alike are read through the file system and compiled from memory.
    const int size = file->GetSize();
    std::string bytes;
    bool ok = size >= 0 && size <= kMaxScriptBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = size == 0 || file->Read(bytes.data(), size) == size;
    }
    g_fileSystem->Close(file);
    if (!ok) {
        if (g_engine) g_engine->Warning("Script error in %s: the file cannot be read\n", path);
        return true;
    }
    if (m_state) {
        const std::string chunk = std::string("@") + path;
        Run(luaL_loadbuffer(m_state, bytes.data(), bytes.size(), chunk.c_str()), path);
    }
    return true;
}

int CScript::DoString(const char* source) {
    if (!m_state || !source) return LUA_ERRRUN;
    return Run(luaL_loadbuffer(m_state, source, std::char_traits<char>::length(source), source), source);
}

int CScript::CallFunction(const char* name) {
    if (!m_state || !name) return LUA_ERRRUN;
    lua_getglobal(m_state, name);
    return Run(0, name);
}

double CScript::GetNumber(const char* name) {
    if (!m_state || !name) return 0;
    lua_getglobal(m_state, name);
    const double value = lua_isnumber(m_state, -1) ? lua_tonumber(m_state, -1) : 0;
    lua_pop(m_state, 1);
    return value;
}

float CScript::GetFloat(const char* name) { return static_cast<float>(GetNumber(name)); }

int CScript::GetInteger(const char* name) {
    if (!m_state || !name) return 0;
    lua_getglobal(m_state, name);
    const int value = lua_isnumber(m_state, -1) ? static_cast<int>(lua_tointeger(m_state, -1)) : 0;
    lua_pop(m_state, 1);
    return value;
}

bool CScript::GetBoolean(const char* name) {
    if (!m_state || !name) return false;
    lua_getglobal(m_state, name);
    const bool value = lua_toboolean(m_state, -1) != 0;
    lua_pop(m_state, 1);
    return value;
}

const char* CScript::GetString(const char* name) {
    if (!m_state || !name) return nullptr;
    lua_getglobal(m_state, name);
    // A string held by a global stays alive while the global keeps it. A number is converted on a copy, so
    // its text is kept here (per name) rather than turning the global itself into a string.
    const char* value = nullptr;
    if (lua_type(m_state, -1) == LUA_TSTRING) {
        value = lua_tostring(m_state, -1);
    } else if (lua_type(m_state, -1) == LUA_TNUMBER) {
        std::string& kept = m_numberTexts[name];
        kept = lua_tostring(m_state, -1);
        value = kept.c_str();
    }
    lua_pop(m_state, 1);
    return value;
}

void CScript::SetNumber(const char* name, double value) {
    if (!m_state || !name) return;
    lua_pushnumber(m_state, value);
    lua_setglobal(m_state, name);
}

void CScript::SetFloat(const char* name, float value) { SetNumber(name, value); }

void CScript::SetInteger(const char* name, int value) {
    if (!m_state || !name) return;
    lua_pushinteger(m_state, value);
    lua_setglobal(m_state, name);
}

void CScript::SetBoolean(const char* name, bool value) {
    if (!m_state || !name) return;
    lua_pushboolean(m_state, value ? 1 : 0);
    lua_setglobal(m_state, name);
}

void CScript::SetString(const char* name, const char* value) {
    if (!m_state || !name) return;
    if (value) lua_pushstring(m_state, value);
    else lua_pushnil(m_state);
    lua_setglobal(m_state, name);
}

} // namespace th
