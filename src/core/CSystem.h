// The platform layer on SDL2: the main window, input translated into engine events with Win32 key codes,
// clocks, date and time, the cursor, the error box and process exit.
#pragma once

#include <cstdint>
#include <string>

#include "core/ISystem.h"

union SDL_Event;
struct SDL_Window;

namespace th {

struct ClientSize {
    int width = 0, height = 0;
};

// The largest client area that fits on a desktop of the given size with the given window frame.
ClientSize MaxClientSize(int screenWidth, int screenHeight, int frameWidth, int frameHeight, int captionHeight);

// The windowed client size for a configured resolution and the largest client area that fits.
ClientSize WindowedClientSize(int width, int height, ClientSize maximum);

// The Win32 virtual-key code of an SDL key, or 0 for keys the program has no code for.
int32_t MapSdlKey(int32_t sdlKeycode);

// True when nobody can answer a modal box: no display, CI, or TARNHOLT_UNATTENDED set.
bool IsUnattended();

// Starts SDL's video and tells whether it reached a desktop. Without an X11 or Wayland display SDL falls
// back to drivers that draw nowhere (off-screen, dummy), and the game would run unseen: false with a reason,
// unless the player chose a driver with SDL_VIDEODRIVER.
bool DesktopDisplayAvailable(std::string& reason);

class CSystem final : public ISystem {
public:
    CSystem();

    bool Init() override;
    [[noreturn]] void Quit() override;
    void RefreshCursorClip() override;
    const char* GetName() override { return "sdl"; }
    double GetCounter() override;
    double GetMilliseconds() override;
    double GetFrequency() override { return static_cast<double>(m_frequency); }
    void GetDateTime(DateTime& out) override;
    void SetInstance(void* instance) override { m_instance = instance; }
    bool CreateMainWindow() override;
    void* GetWindowHandle() override { return m_window; }
    void GetClientSize(int& width, int& height) override;
    void SetFullscreen(bool on) override;
    void ErrorBox(const char* format, ...) override TH_PRINTF(2, 3);
    void GetMousePosition(int& x, int& y) override;
    void SetMousePosition(int x, int y) override;
    void ShowMouseCursor(bool show) override;
    void PumpMessages() override;
    bool IsComposingText() override { return m_composing; }
    bool GetClipboardText(std::string& text) override;
    bool SetClipboardText(const char* text) override;
    bool IsWindowShown() override;
    bool IsWindowFocused() override;
    double GetIdleMilliseconds() override { return GetMilliseconds() - m_lastActivityMs; }
    void WaitForEvent(double milliseconds) override;
    void Sleep(double milliseconds) override;

    // Turns one SDL event into engine input events (what the window procedure does on Win32).
    void HandleEvent(const SDL_Event& event);

private:
    bool InitVideo();
    ClientSize ComputeWindowedSize();
    void ApplyWindowedSize();
    void PostKey(int32_t code, bool pressed);
    void PostText(const char* utf8);

    void* m_instance = nullptr;
    bool m_fullscreen = false;
    bool m_composing = false;
    double m_lastActivityMs = 0;
    int m_clientWidth = 0, m_clientHeight = 0;
    int m_maxClientWidth = 0, m_maxClientHeight = 0;
    int64_t m_frequency = 1;
    int64_t m_startCounter = 0;

    SDL_Window* m_window = nullptr;
    bool m_windowCreated = false;
    bool m_controlDown = false;
    bool m_leftControlDown = false;
    bool m_rightControlDown = false;
    int m_cursorCounter = 0;
};

} // namespace th
