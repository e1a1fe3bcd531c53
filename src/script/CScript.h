// The script system: one Lua 5.1 state for the whole run with the base, table, string and math libraries
// and the game's host functions. Included only inside script/, by the program's wiring and by its tests.
#pragma once

#include <map>
#include <string>

#include "script/IScript.h"

struct lua_State;

namespace th {

class CScript final : public IScript {
public:
    ~CScript() override;

    bool Init() override;
    void Shutdown() override;
    bool DoFile(const char* path) override;
    double GetNumber(const char* name) override;
    float GetFloat(const char* name) override;
    int GetInteger(const char* name) override;
    bool GetBoolean(const char* name) override;
    const char* GetString(const char* name) override;
    void SetNumber(const char* name, double value) override;
    void SetFloat(const char* name, float value) override;
    void SetInteger(const char* name, int value) override;
    void SetBoolean(const char* name, bool value) override;
    void SetString(const char* name, const char* value) override;
    int CallFunction(const char* name) override;
    int DoString(const char* source) override;

    lua_State* GetState() const { return m_state; }

private:
    // Runs the chunk on top of the stack in protected mode; a failure is reported as a warning and popped.
    int Run(int loadStatus, const char* chunkName);

    lua_State* m_state = nullptr;
    std::map<std::string, std::string> m_numberTexts; // GetString's text of number globals
};

} // namespace th
