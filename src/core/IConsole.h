// The console's interface: collects every engine message, shows it in the console window, runs commands.
// Implemented by CConsole; reached through g_console.
#pragma once

#include <cstddef>

namespace th {

class Text;

enum class ConsoleArgKind { None = 0, Integer = 1, Float = 2, String = 3 };

// The one argument word a command handler receives; which member is meaningful depends on the kind.
// A command typed without an argument gets 0 (integer and float) or null (text).
union ConsoleArg {
    int integer;
    float real;
    const char* text;
};

using ConsoleHandler = void (*)(ConsoleArg arg);

inline constexpr std::size_t kConsoleHistoryBytes = 64 * 1024;

class IConsole {
public:
    virtual ~IConsole() = default;

    // Prints "Initializing Console System...\n" and raises the message limit to 16.
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual bool IsOpen() = 0;
    // Opening copies the whole text into the output control, when one is set.
    virtual void SetOpen(bool open) = 0;
    // The UI text control that shows the text; not owned. Null detaches it.
    virtual void SetOutput(Text* output) = 0;
    virtual void SetMessageCount(int count) = 0;
    // Appends a command; names compare exactly (case-sensitive).
    virtual void AddCommand(const char* name, ConsoleHandler handler, ConsoleArgKind kind) = 0;
    // Appends one message (it carries its own line end); past the message limit the text starts over.
    virtual void Print(const char* text) = 0;
    // Runs "name[ argument]". The line may be modified (it is cut at its first blank).
    virtual void Execute(char* line) = 0;
    // Everything printed since the text last started over, as shown while open.
    virtual const char* GetContents() = 0;
    // The last messages printed, across the text's start-overs: at most kConsoleHistoryBytes, the oldest
    // whole lines dropped first ("condump" writes it out, for a bug report or a script).
    virtual const char* GetHistory() = 0;
};

// The one IConsole of the program (see core/Globals.cpp).
extern IConsole* g_console;

} // namespace th
