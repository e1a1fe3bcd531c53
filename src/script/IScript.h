// The script system's interface: one Lua 5.1 state for the whole run, globals, chunks and protected calls.
// Implemented by CScript; reached through g_script.
#pragma once

namespace th {

class IScript {
public:
    virtual ~IScript() = default;

    // Creates the state, opens base/table/string/math and registers the host functions; false without a state.
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    // Runs a file through the file system; false only when it cannot be opened (script errors are ignored).
    virtual bool DoFile(const char* path) = 0;
    virtual double GetNumber(const char* name) = 0;
    virtual float GetFloat(const char* name) = 0;
    virtual int GetInteger(const char* name) = 0;
    virtual bool GetBoolean(const char* name) = 0;
    // Null when the global is neither a string nor a number; valid while the global keeps its value.
    virtual const char* GetString(const char* name) = 0;
    virtual void SetNumber(const char* name, double value) = 0;
    virtual void SetFloat(const char* name, float value) = 0;
    virtual void SetInteger(const char* name, int value) = 0;
    virtual void SetBoolean(const char* name, bool value) = 0;
    virtual void SetString(const char* name, const char* value) = 0;
    // Lua status: 0 on success, otherwise the error code.
    virtual int CallFunction(const char* name) = 0;
    virtual int DoString(const char* source) = 0;
};

// The one IScript of the program (see core/Globals.cpp).
extern IScript* g_script;

} // namespace th
