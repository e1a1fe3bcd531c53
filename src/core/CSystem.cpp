// The platform layer on SDL2. Window events become engine InputEvents with the Win32 key codes the rest
// of the program relies on; typed text arrives as character events.
#include "core/CSystem.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "core/IEngine.h"
#include "game/session/IGame.h"
#include "render/Renderer.h"

namespace th {

namespace {

// Connects the engine to SDL2 by opening the window, feeding input to the engine, reading clocks
// and the clipboard, and ending the process. Input takes one path: PumpMessages drains SDL's queue
// into HandleEvent, which maps keys, buttons, wheel notches and text to codes and passes them to
// g_engine->PostEvent. Init must measure the desktop before it creates the window, because the
// windowed size is capped by that measurement. Window mode changes go through SetFullscreen, which
// also restarts the renderer's device and resets the game's projection. The Control key flags are
// shared by the key, text and mouse handling.
constexpr const char* kWindowTitle = "Tarnholt Ver 1.0";
constexpr int kMessageBufferSize = 1024;

struct KeyMapping {
    SDL_Keycode sdl;
    int32_t code;
};

// Keys whose code is not simply an upper-case letter or a digit.
constexpr KeyMapping kKeyMap[] = {
    {SDLK_BACKSPACE, 8},     {SDLK_TAB, 9},         {SDLK_RETURN, 13},        {SDLK_KP_ENTER, 13},
    {SDLK_LSHIFT, 16},       {SDLK_RSHIFT, 16},     {SDLK_LCTRL, 17},         {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},         {SDLK_RALT, 18},       {SDLK_PAUSE, 19},         {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},       {SDLK_SPACE, 32},      {SDLK_PAGEUP, 33},        {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},          {SDLK_HOME, 36},       {SDLK_LEFT, 37},          {SDLK_UP, 38},
    {SDLK_RIGHT, 39},        {SDLK_DOWN, 40},       {SDLK_PRINTSCREEN, 44},   {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},       {SDLK_LGUI, 91},       {SDLK_RGUI, 92},          {SDLK_APPLICATION, 93},
    {SDLK_KP_0, 96},         {SDLK_KP_1, 97},       {SDLK_KP_2, 98},          {SDLK_KP_3, 99},
    {SDLK_KP_4, 100},        {SDLK_KP_5, 101},      {SDLK_KP_6, 102},         {SDLK_KP_7, 103},
    {SDLK_KP_8, 104},        {SDLK_KP_9, 105},      {SDLK_KP_MULTIPLY, 106},  {SDLK_KP_PLUS, 107},
    {SDLK_KP_MINUS, 109},    {SDLK_KP_PERIOD, 110}, {SDLK_KP_DIVIDE, 111},    {SDLK_F1, 112},
    {SDLK_F2, 113},          {SDLK_F3, 114},        {SDLK_F4, 115},           {SDLK_F5, 116},
    {SDLK_F6, 117},          {SDLK_F7, 118},        {SDLK_F8, 119},           {SDLK_F9, 120},
    {SDLK_F10, 121},         {SDLK_F11, 122},       {SDLK_F12, 123},          {SDLK_NUMLOCKCLEAR, 144},
    {SDLK_SCROLLLOCK, 145},  {SDLK_SEMICOLON, 186}, {SDLK_EQUALS, 187},       {SDLK_COMMA, 188},
    {SDLK_MINUS, 189},       {SDLK_PERIOD, 190},    {SDLK_SLASH, 191},        {SDLK_BACKQUOTE, 192},
    {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220}, {SDLK_RIGHTBRACKET, 221}, {SDLK_QUOTE, 222},
};

// Win32 turns these key presses into characters of their own; SDL's text input does not.
int32_t ControlCharacter(int32_t code) {
    // Backspace, Tab, Enter and Escape yield a character equal to their key code; 0 means the key
    // yields none. HandleEvent posts that character right after the key press.
    switch (code) {
    case 8:
    case 9:
    case 13:
    case 27:
        return code;
    default:
        return 0;
    }
}

// Decodes one UTF-8 sequence; returns the code point (0xFFFD for a broken sequence) and advances `text`.
uint32_t NextCodePoint(const unsigned char*& text) {
    const unsigned char lead = *text++;
    if (lead < 0x80) return lead;
    // The lead byte gives the number of continuation bytes; a stray continuation byte (0x80 to
    // 0xBF) gives -1. The mask 0x3F >> extra then keeps the payload bits of the lead. Example:
    // 0xC3 0xA9 has extra 1, so 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is 233.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The byte that breaks a sequence is not consumed, so a string cut short still ends at its
        // terminator instead of being read past it.
        if ((*text & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (*text++ & 0x3F);
    }
    return cp;
}

} // namespace

// Takes off two frame widths across, and two captions plus three frame heights down. Example:
// 1920x1080 with a 4x4 frame and a caption of 20 leaves 1912x1028.
ClientSize MaxClientSize(int screenWidth, int screenHeight, int frameWidth, int frameHeight, int captionHeight) {
    return {screenWidth - 2 * frameWidth, screenHeight - 2 * captionHeight - 3 * frameHeight};
}

// A resolution smaller than the maximum in both directions is used as it is; one that equals or
// exceeds it in either direction is scaled to the maximum with its aspect ratio kept, fractions
// cut off.
ClientSize WindowedClientSize(int width, int height, ClientSize maximum) {
    if (width < maximum.width && height < maximum.height) return {width, height};
    // Guards the division below, which needs a height above zero.
    if (height <= 0) return maximum;
    const double ratio = static_cast<double>(width) / height;
    const int candidateWidth = static_cast<int>(std::trunc(maximum.height * ratio));
    const int candidateHeight = static_cast<int>(std::trunc(maximum.width / ratio));
    // When the width scaled to the full height is too wide, width is the limit: 1600x1200 in
    // 1280x1000 gives a candidate width of 1333, so the result is 1280x960. Otherwise height is
    // the limit: 1920x1080 in 1920x1050 gives 1866x1050.
    if (candidateWidth > maximum.width) return {maximum.width, candidateHeight};
    return {candidateWidth, candidateHeight < maximum.height ? candidateHeight : maximum.height};
}

int32_t MapSdlKey(int32_t sdlKeycode) {
    // SDL names letter keys by their lower-case ASCII codes, so 'a' (97) becomes 'A' (65). Digits
    // already have the right code, and the remaining keys are looked up in the table.
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) return 'A' + (sdlKeycode - SDLK_a);
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) return sdlKeycode;
    for (const KeyMapping& m : kKeyMap)
        if (m.sdl == sdlKeycode) return m.code;
    return 0;
}

// A variable that is set but empty counts as not set. Either display variable is enough to count
// as having a display.
bool IsUnattended() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("TARNHOLT_UNATTENDED") || set("CI") || (!set("DISPLAY") && !set("WAYLAND_DISPLAY"));
}

bool DesktopDisplayAvailable(std::string& reason) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    // Returns before video is started; InitVideo starts it later with the chosen driver.
    if (chosen && *chosen) return true; // the player's choice, whatever it draws on
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = std::string("no desktop display could be opened (") + SDL_GetError() +
                 "); start the game from a desktop session (X11 or Wayland)";
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        // Gives video back on refusal. On success it stays started, and InitVideo then finds it
        // running.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        reason = "there is no desktop display (neither DISPLAY nor WAYLAND_DISPLAY leads to one); start the game "
                 "from a desktop session (X11 or Wayland), or choose a video driver with SDL_VIDEODRIVER";
        return false;
    }
    return true;
}

// The start counter is the zero point of GetMilliseconds, so times count from the construction of
// this object.
CSystem::CSystem() {
    m_frequency = static_cast<int64_t>(SDL_GetPerformanceFrequency());
    m_startCounter = static_cast<int64_t>(SDL_GetPerformanceCounter());
}

bool CSystem::InitVideo() {
    // SDL counts each start of a subsystem; this check keeps repeated calls from adding to that
    // count.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool CSystem::Init() {
    g_engine->Print("Initializing System...\n");
    if (!InitVideo()) return false;

    // The usable bounds already leave out panels and docks; the window manager's frame is unknown until a
    // window exists, so none is subtracted.
    SDL_Rect usable{0, 0, 800, 600};
    // The result is not checked: if the query fails, the 800x600 set above stands in for the
    // desktop.
    SDL_GetDisplayUsableBounds(0, &usable);
    const ClientSize maximum = MaxClientSize(usable.w, usable.h, 0, 0, 0);
    // Must be stored before CreateMainWindow, which reads the limits through ComputeWindowedSize.
    m_maxClientWidth = maximum.width;
    m_maxClientHeight = maximum.height;

    if (!CreateMainWindow()) return false;

    g_engine->Print("Initializing Input System...\n");
    int width = 0, height = 0;
    g_renderer->GetResolution(width, height);
    SetMousePosition(width / 2, height / 2);
    RefreshCursorClip();
    SDL_StartTextInput();
    // Set last, so a failed Init never makes this object the active system.
    g_activeSystem = this;
    return true;
}

void CSystem::Quit() {
    // _Exit runs no destructors or exit handlers and need not flush streams, so buffered output
    // such as log text has to be written out first.
    std::fflush(nullptr);
    std::_Exit(0);
}

void CSystem::RefreshCursorClip() {
    // The grab is only ever switched off here, so the cursor stays free to leave the window.
    if (m_window) SDL_SetWindowGrab(m_window, SDL_FALSE);
}

double CSystem::GetCounter() { return static_cast<double>(SDL_GetPerformanceCounter()); }

double CSystem::GetMilliseconds() {
    // Subtracts as integers before converting, so precision is not lost on a large counter value.
    // The ticks then become microseconds and after that milliseconds: 5,000,000 ticks at
    // 1,000,000,000 per second give 5,000 and then 5.
    const double ticks = static_cast<double>(static_cast<int64_t>(SDL_GetPerformanceCounter()) - m_startCounter);
    return ticks * 1000000.0 / static_cast<double>(m_frequency) * 0.001;
}

void CSystem::GetDateTime(DateTime& out) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0, hence the two corrections.
    out = DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

ClientSize CSystem::ComputeWindowedSize() {
    int width = 800, height = 600;
    g_renderer->GetResolution(width, height);
    return WindowedClientSize(width, height, ClientSize{m_maxClientWidth, m_maxClientHeight});
}

bool CSystem::CreateMainWindow() {
    // Repeated here so that the window can also be created without a prior Init.
    if (!InitVideo()) return false;
    m_fullscreen = g_renderer->IsFullscreen();
    // SDL needs this flag at creation for a window that is to carry an OpenGL context.
    Uint32 flags = SDL_WINDOW_OPENGL;
    ClientSize size{0, 0};
    if (m_fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        g_renderer->GetResolution(size.width, size.height);
    } else {
        size = ComputeWindowedSize();
        flags |= SDL_WINDOW_SHOWN;
    }
    m_window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
    if (!m_window) return false;
    // Reads the size back because the window manager may grant a different one. It is measured
    // only for a windowed client, so GetClientSize does not follow a switch to full screen.
    if (!m_fullscreen) SDL_GetWindowSize(m_window, &m_clientWidth, &m_clientHeight);
    m_windowCreated = true;
    return true;
}

void CSystem::GetClientSize(int& width, int& height) {
    width = m_clientWidth;
    height = m_clientHeight;
}

void CSystem::ApplyWindowedSize() {
    const ClientSize size = ComputeWindowedSize();
    SDL_SetWindowSize(m_window, size.width, size.height);
    SDL_ShowWindow(m_window);
    SDL_GetWindowSize(m_window, &m_clientWidth, &m_clientHeight);
}

// Also serves calls that keep the current mode, where it applies changed settings. Where the
// window changes, it does so before the device restarts, and the projection is reset after the
// restart.
void CSystem::SetFullscreen(bool on) {
    // Without a window only the wish is recorded; CreateMainWindow later takes the mode from the
    // renderer instead.
    if (!m_window) {
        m_fullscreen = on;
        return;
    }
    if (on && !m_fullscreen) {
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        g_renderer->RestartDevice();
        g_game->ResetProjection();
        g_renderer->ApplyBrightness();
        RefreshCursorClip();
    } else if (!on && m_fullscreen) {
        // Runs while the window is still full screen, unlike the switch the other way, where
        // brightness follows the device restart.
        g_renderer->ApplyBrightness();
        SDL_SetWindowFullscreen(m_window, 0);
        ApplyWindowedSize();
        g_renderer->RestartDevice();
        g_game->ResetProjection();
        RefreshCursorClip();
    } else if (on) {
        g_renderer->RestartDevice();
        g_game->ResetProjection();
        g_renderer->ApplyBrightness();
    } else {
        ApplyWindowedSize();
        g_renderer->RestartDevice();
        g_game->ResetProjection();
        RefreshCursorClip();
    }
    // Updated last, because the branches above compare the request with the old mode.
    m_fullscreen = on;
}

void CSystem::ErrorBox(const char* format, ...) {
    char text[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 1023 characters plus the terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Written before the box opens, since the box blocks until it is answered.
    std::fprintf(stderr, "Error: %s\n", text);
    // A modal box would hang an unattended run for ever, so there the text goes to standard error alone.
    if (!IsUnattended()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text, m_window);
}

void CSystem::GetMousePosition(int& x, int& y) {
    // Full screen reports desktop coordinates, windowed mode coordinates relative to the window.
    if (g_renderer && g_renderer->IsFullscreen()) SDL_GetGlobalMouseState(&x, &y);
    else SDL_GetMouseState(&x, &y);
}

void CSystem::SetMousePosition(int x, int y) {
    if (m_window) SDL_WarpMouseInWindow(m_window, x, y);
}

void CSystem::ShowMouseCursor(bool show) {
    // Win32 keeps a display counter: the cursor shows while it is 0 or more.
    m_cursorCounter += show ? 1 : -1;
    // Hide and show calls must balance: after two hides the counter is -2, and one show brings it
    // only to -1, so the cursor stays hidden.
    SDL_ShowCursor(m_cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

void CSystem::PumpMessages() {
    SDL_Event event;
    // Empties the whole queue in one call, keeping the order of the events.
    while (SDL_PollEvent(&event))
        HandleEvent(event);
}

void CSystem::PostKey(int32_t code, bool pressed) { g_engine->PostEvent(EventKey, code, pressed ? 1 : 0); }

void CSystem::PostText(const char* utf8) {
    // With Control held, a key combination reaches the engine as key events only, not as typed
    // text.
    if (m_controlDown) return;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        // Codes below 32 are left to the key path, which posts its own control characters. The
        // upper limit also drops the 0xFFFD of a broken sequence; 233 passes, 8364 does not.
        const uint32_t cp = NextCodePoint(p);
        // The program works in one-byte characters; anything beyond Latin-1 has no code there.
        if (cp >= 32 && cp <= 255) g_engine->PostEvent(EventChar, static_cast<int32_t>(cp), 1);
    }
}

bool CSystem::IsWindowShown() {
    if (!m_window) return false;
    const Uint32 flags = SDL_GetWindowFlags(m_window);
    return (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

bool CSystem::IsWindowFocused() { return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS) != 0; }

void CSystem::WaitForEvent(double milliseconds) {
    if (milliseconds <= 0) return;
    // The null event leaves whatever arrives in the queue for PumpMessages. Rounding up matters
    // because SDL takes whole milliseconds: 0.4 cut to 0 would return at once.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(milliseconds)));
}

void CSystem::Sleep(double milliseconds) {
    // Keeps fractions of a millisecond and, unlike WaitForEvent, is not cut short by input.
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(milliseconds));
}

void CSystem::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_WINDOWEVENT:
        // Restarts the idle time that GetIdleMilliseconds reports; window events count as activity
        // too.
        m_lastActivityMs = GetMilliseconds();
        break;
    default:
        break;
    }
    switch (event.type) {
    case SDL_QUIT:
        g_game->Quit();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            RefreshCursorClip();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool pressed = event.type == SDL_KEYDOWN;
        const SDL_Keycode sym = event.key.keysym.sym;
        // Each Control key is tracked on its own: releasing one while the other is held keeps Control down.
        if (sym == SDLK_LCTRL) {
            m_leftControlDown = pressed;
        } else if (sym == SDLK_RCTRL) {
            m_rightControlDown = pressed;
        } else {
            // Any other key carries SDL's modifier state, which brings the flags back in line if a
            // Control press or release never arrived here.
            m_leftControlDown = (event.key.keysym.mod & KMOD_LCTRL) != 0;
            m_rightControlDown = (event.key.keysym.mod & KMOD_RCTRL) != 0;
        }
        m_controlDown = m_leftControlDown || m_rightControlDown;
        const int32_t code = MapSdlKey(sym);
        if (code == 0) break;
        // SDL repeats key-down events while a key is held, and repeats are not filtered, so a held
        // key posts several presses before its release.
        if (!pressed || code != KEY_NUMPAD0) PostKey(code, pressed);
        if (pressed && !m_controlDown && ControlCharacter(code)) g_engine->PostEvent(EventChar, code, 1);
        break;
    }
    case SDL_TEXTEDITING:
        // An empty composition string means the input method has nothing pending.
        m_composing = event.edit.text[0] != '\0';
        break;
    case SDL_TEXTINPUT:
        m_composing = false;
        PostText(event.text.text);
        break;
    case SDL_MOUSEMOTION: {
        // Only a drag with the left button alone (no other button, no Shift or Control) moves anything.
        const bool leftOnly = event.motion.state == SDL_BUTTON_LMASK;
        // Checks the tracked flag as well as SDL's state, so either one reporting Control
        // suppresses the move.
        const bool modifiers = (SDL_GetModState() & (KMOD_SHIFT | KMOD_CTRL)) != 0 || m_controlDown;
        if (leftOnly && !modifiers)
            g_engine->PostEvent(EventMouseMove, static_cast<int16_t>(event.motion.x), static_cast<int16_t>(event.motion.y));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT:
            PostKey(KEY_MOUSE_LEFT, pressed);
            break;
        case SDL_BUTTON_RIGHT:
            PostKey(KEY_MOUSE_RIGHT, pressed);
            break;
        case SDL_BUTTON_MIDDLE:
            PostKey(KEY_MOUSE_MIDDLE, pressed);
            break;
        default:
            break;
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        int notches = event.wheel.y;
        // A flipped wheel reports the opposite sign, so it is negated to give up and down one
        // meaning.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        const int32_t code = notches > 0 ? KEY_WHEEL_UP : KEY_WHEEL_DOWN;
        // A wheel has no held state, so each notch is a press followed by its release: -2 posts
        // two KEY_WHEEL_DOWN pairs. Purely horizontal scrolling has 0 notches and posts nothing.
        for (int i = 0; i < std::abs(notches); ++i) {
            PostKey(code, true);
            PostKey(code, false);
        }
        break;
    }
    default:
        break;
    }
}

// On false, `text` keeps its old content.
bool CSystem::GetClipboardText(std::string& text) {
    if (!SDL_HasClipboardText()) return false;
    char* clip = SDL_GetClipboardText();
    if (!clip) return false;
    text = clip;
    // SDL allocates the returned string and the caller must release it with SDL_free, once it has
    // been copied.
    SDL_free(clip);
    return true;
}

bool CSystem::SetClipboardText(const char* text) { return text && SDL_SetClipboardText(text) == 0; }

} // namespace th
