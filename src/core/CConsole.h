// The console: collects every engine message into one text, shows it while open, runs typed commands.
// Included only by core, the wiring and tests; everybody else uses IConsole.
#pragma once

#include <string>
#include <vector>

#include "core/IConsole.h"

namespace th {

struct ConsoleCommand {
    std::string name;
    ConsoleHandler handler = nullptr;
    ConsoleArgKind kind = ConsoleArgKind::None;
};

class CConsole final : public IConsole {
public:
    void Init() override;
    void Shutdown() override {}
    bool IsOpen() override { return m_open; }
    void SetOpen(bool open) override;
    void SetOutput(Text* output) override { m_output = output; }
    void SetMessageCount(int count) override { m_messageCount = count; }
    void AddCommand(const char* name, ConsoleHandler handler, ConsoleArgKind kind) override;
    void Print(const char* text) override;
    void Execute(char* line) override;
    const char* GetContents() override { return m_text.c_str(); }
    const char* GetHistory() override { return m_history.c_str(); }

    const std::string& GetText() const { return m_text; }

private:
    void ShowText();

    bool m_open = false;
    std::vector<ConsoleCommand> m_commands;
    std::string m_text;
    std::string m_history;
    int m_messageCount = 0;
    int m_messageLimit = 15;
    Text* m_output = nullptr;
};

} // namespace th
