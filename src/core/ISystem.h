// The platform layer's interface: the main window, input pumping, clocks, date, cursor, error box, exit.
// Implemented by CSystem on SDL2; reached through g_system (and g_activeSystem once Init has run).
#pragma once

#include "core/IEngine.h"
#include "core/InputEvent.h"

#include <string>

namespace th {

class ISystem {
public:
    virtual ~ISystem() = default;

    // Creates the main window and initialises input; false only when the window cannot be created.
    virtual bool Init() = 0;
    // Ends the process at once with exit code 0, without further clean-up.
    virtual void Quit() = 0;
    // Releases any confinement of the cursor (the cursor is never confined).
    virtual void RefreshCursorClip() = 0;
    // The name of the layer, used in "Failed to initialize %s system".
    virtual const char* GetName() = 0;
    // The raw high-resolution counter.
    virtual double GetCounter() = 0;
    // Wall-clock milliseconds since construction; does not stop while the game is paused.
    virtual double GetMilliseconds() = 0;
    // Counter ticks per second.
    virtual double GetFrequency() = 0;
    virtual void GetDateTime(DateTime& out) = 0;
    // Stores the program instance (unused on this platform beyond being kept).
    virtual void SetInstance(void* instance) = 0;
    // Creates the window sized from the renderer's resolution and mode; false on failure.
    virtual bool CreateMainWindow() = 0;
    // The native window (an SDL_Window here), null before CreateMainWindow.
    virtual void* GetWindowHandle() = 0;
    // The client size in windowed mode (0 x 0 until a windowed window exists).
    virtual void GetClientSize(int& width, int& height) = 0;
    // Switches between fullscreen and windowed display, restarting the render device.
    virtual void SetFullscreen(bool on) = 0;
    // Shows a modal box titled "Error"; in an unattended run (no display, CI, tests) writes to stderr instead.
    virtual void ErrorBox(const char* format, ...) TH_PRINTF(2, 3) = 0;
    // Cursor position in client pixels (screen pixels in fullscreen).
    virtual void GetMousePosition(int& x, int& y) = 0;
    virtual void SetMousePosition(int x, int y) = 0;
    virtual void ShowMouseCursor(bool show) = 0;
    // Turns every pending window event into engine input events without waiting; a quit request calls the
    // game's Quit.
    virtual void PumpMessages() = 0;

    // Additions of this platform, after the operations above.
    // True while an input method is composing text (the edit box then leaves keys to it).
    virtual bool IsComposingText() = 0;
    // The clipboard's text; false when it holds none or cannot be read.
    virtual bool GetClipboardText(std::string& text) = 0;
    // False while the window is minimised or hidden.
    virtual bool IsWindowShown() = 0;
    // Milliseconds since the last input (keys, buttons, wheel, pointer moves) or window event.
    virtual double GetIdleMilliseconds() = 0;
    // Waits up to `milliseconds`, ending early when an input or window event arrives (which stays queued).
    virtual void WaitForEvent(double milliseconds) = 0;
    // Sleeps for `milliseconds` without using the processor.
    virtual void Sleep(double milliseconds) = 0;
    // Puts text on the clipboard; false when it cannot.
    virtual bool SetClipboardText(const char* text) = 0;
    // True while the window has the keyboard focus.
    virtual bool IsWindowFocused() = 0;
};

// The one ISystem of the program (see core/Globals.cpp).
extern ISystem* g_system;
// Null until the platform layer's Init has run, then the same object as g_system.
extern ISystem* g_activeSystem;

} // namespace th
