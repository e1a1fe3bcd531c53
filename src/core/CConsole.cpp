// The console: message collection with its limit cycle, the output control, command lookup and arguments.
// Builds on the engine's log channels and the UI text control.
#include "core/CConsole.h"

#include <cstring>

#include "core/IEngine.h"
#include "core/math/MathLib.h"
#include "ui/Widgets.h"

namespace th {

void CConsole::Init() {
    g_engine->Print("Initializing Console System...\n");
    m_messageLimit = 16;
}

void CConsole::SetOpen(bool open) {
    m_open = open;
    if (open && m_output) m_output->SetText(m_text.c_str());
}

void CConsole::AddCommand(const char* name, ConsoleHandler handler, ConsoleArgKind kind) {
    m_commands.push_back(ConsoleCommand{name ? name : "", handler, kind});
}

void CConsole::ShowText() {
    if (m_open && m_output) m_output->SetText(m_text.c_str());
}

void CConsole::Print(const char* text) {
    // Counted per message, not per line; the clearing message stays, so later cycles keep one more.
    if (++m_messageCount > m_messageLimit) {
        m_text.clear();
        m_messageCount = 0;
    }
    if (text) {
        m_text += text;
        m_history += text;
        if (m_history.size() > kConsoleHistoryBytes) {
            // Drops the oldest whole lines; one line longer than the limit keeps its last part.
            std::size_t cut = m_history.size() - kConsoleHistoryBytes;
            const std::size_t lineEnd = m_history.find('\n', cut);
            if (lineEnd != std::string::npos && lineEnd + 1 < m_history.size()) cut = lineEnd + 1;
            m_history.erase(0, cut);
        }
    }
    ShowText();
}

void CConsole::Execute(char* line) {
    if (!line) return;
    char* argument = std::strchr(line, ' ');
    if (argument) *argument++ = '\0';

    const ConsoleCommand* command = nullptr;
    for (const ConsoleCommand& c : m_commands)
        if (c.name == line) {
            command = &c;
            break;
        }
    if (!command) {
        g_engine->Warning("Unknown command: %s\n", line);
        return;
    }

    ConsoleArg arg{};
    if (argument) {
        switch (command->kind) {
        case ConsoleArgKind::None:
            g_engine->Warning("This command has no arguments\n");
            return;
        case ConsoleArgKind::Integer:
            arg.integer = ParseInt(argument);
            break;
        case ConsoleArgKind::Float:
            arg.real = ParseFloat(argument);
            break;
        case ConsoleArgKind::String:
            arg.text = argument;
            break;
        }
    } else if (command->kind == ConsoleArgKind::Float) {
        arg.real = 0;
    } else if (command->kind == ConsoleArgKind::String) {
        arg.text = nullptr;
    }
    if (command->handler) command->handler(arg);
}

} // namespace th
