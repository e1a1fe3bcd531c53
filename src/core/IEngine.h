// The engine core's interface: start-up and shutdown, the frame, the input queue and the three log channels.
// Implemented by CEngine; everybody reaches it through g_engine.
#pragma once

#include <cstdint>

#define TH_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))

namespace th {

class IEngine {
public:
    virtual ~IEngine() = default;

    // Brings every subsystem up in the fixed order; a fatal step logs, shows the error box and exits.
    virtual void Init() = 0;
    // Brings every subsystem down and ends the process; never returns.
    virtual void Shutdown() = 0;
    // True from construction until Init has finished, and while the render device is lost.
    virtual bool IsSuspended() = 0;
    virtual bool IsFpsShown() = 0;
    virtual void ShowFps(bool show) = 0;
    // The frame rate of the latest measurement (60 before the first one).
    virtual float GetFps() = 0;
    // Formats (printf rules, 1023 characters at most) and appends to the console. Messages carry their own "\n".
    virtual void Print(const char* format, ...) TH_PRINTF(2, 3) = 0;
    // Opens the console window when it exists, appends the message and adds one line to ".\Error.log".
    virtual void Error(const char* format, ...) TH_PRINTF(2, 3) = 0;
    // Appends "Warning: " and the message to the console.
    virtual void Warning(const char* format, ...) TH_PRINTF(2, 3) = 0;
    // Runs one frame with the game time in milliseconds.
    virtual void Frame(float time) = 0;
    // The game time passed to the latest Frame; stands still while the game is paused.
    virtual float GetTime() = 0;
    // Queues an input event for the next frame; a full queue drops it with a warning.
    virtual void PostEvent(int32_t kind, int32_t value1, int32_t value2) = 0;

    // Additions of this platform, after the operations above.
    // The frame cap: frames a second at most (0: none). Read from ".\FrameRate.cfg" by Init.
    virtual int GetFrameCap() = 0;
    virtual void SetFrameCap(int framesPerSecond) = 0;
    // True once the player has saved settings of their own (".\FrameRate.cfg" exists); until then the
    // renderer and the render configuration may choose defaults that fit the machine.
    virtual bool HasPlayerSettings() = 0;
};

// The one IEngine of the program (see core/Globals.cpp).
extern IEngine* g_engine;

} // namespace th
