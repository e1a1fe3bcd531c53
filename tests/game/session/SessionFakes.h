// Fakes for driving the real game session headless: widgets that keep their state, a UI manager that finds
// them by name, an engine that records its log, sound that remembers what played, a renderer with a real
// perspective projection, and the real file system on a temporary program folder.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/MemoryList.h"
#include "support/SimulationFakes.h"
#include <cmath>
#include <cstdarg>

#include "support/Format.h"
#include "support/Stubs.h"

namespace th {

// Visibility here is plain state: the game shows or hides the window through SetVisible, and a
// test reads `visible` or writes it directly to play the user closing a card. Writing the field
// skips onShow, going through SetVisible does not.
class FakeWindow final : public StubWindow {
public:
    bool IsVisible() override { return visible; }
    void SetVisible(bool v) override {
        visible = v;
        // The flag is set first, so the callback already finds the window visible. It runs on each
        // show, even of a window that is up already, and hiding never runs it.
        if (v && onShow) onShow();
    }
    UI* GetParent() override { return parent; }
    bool visible = false;
    std::function<void()> onShow; // what showing does to the window's widgets (edit boxes empty)
    UI* parent = nullptr;
};

class FakeToolTip final : public StubToolTip {
public:
    void SetTextSize(float w, float h) override { width = w, height = h; }
    float width = -1, height = -1; // -1 until the tooltip is placed
};

class FakeText final : public StubText {
public:
    const char* GetText() override { return text.c_str(); }
    // A null text is stored as an empty string, since building a std::string from a null pointer
    // is undefined.
    void SetText(const char* t) override { text = t ? t : ""; }
    bool IsVisible() override { return visible; }
    void SetVisible(bool v) override { visible = v; }
    const Color& GetColor() override { return color; }
    void SetColor(const Color& c) override { color = c; }
    std::string text;
    // Texts start visible while FakeWindow starts hidden, so a test for a hidden text proves that
    // something hid it.
    bool visible = true;
    Color color{1, 1, 1, 1};
};

class FakeEditBox final : public StubEditBox {
public:
    const char* GetText() override { return text.c_str(); }
    void SetText(const char* t) override { text = t ? t : ""; }
    std::string text;
};

// Keeps what it is told and checks nothing: the position is neither clamped to the range nor
// wrapped at its end. With step 5, three calls of Step from 0 give position 15 and steps 3,
// whatever the maximum.
class FakeProgress final : public StubProgress {
public:
    void SetRange(int lo, int hi) override { minimum = lo, maximum = hi; }
    void SetStep(int s) override { step = s; }
    void SetPos(int p) override { position = p; }
    void Step() override {
        position += step;
        ++steps;
    }
    int minimum = 0, maximum = 0, step = 0, position = 0, steps = 0;
};

// Finds widgets in a map the test fills. The pointers are not owned, so each widget must outlive
// its entry; a name that was not entered gives null.
class FakeUIManager final : public StubIUIManager {
public:
    UI* FindUI(const char* name) override {
        auto it = widgets.find(name ? name : "");
        return it == widgets.end() ? nullptr : it->second;
    }
    UI* LoadLayout(const char* path) override {
        // The path is recorded before the outcome is chosen, so a layout that fails to load is
        // listed too.
        layouts.push_back(path);
        // Every layout that loads hands out the same window, so state left in it by one layout is
        // seen by the next.
        return failLayouts ? nullptr : &layoutWindow;
    }
    void SetTopWindow(UI* window) override { top = window; }

    std::map<std::string, UI*> widgets;
    std::vector<std::string> layouts;
    FakeWindow layoutWindow;
    UI* top = nullptr;
    bool failLayouts = false;
};

// Formats each message at once and keeps the finished text, so a test compares what would be read
// and not the format string. Time stands still until a test moves `time`.
class SessionEngine final : public StubIEngine {
public:
    void Print(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        prints.push_back(FormatV(format, args));
        va_end(args);
    }
    void Error(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        errors.push_back(FormatV(format, args));
        va_end(args);
    }
    void Warning(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        warnings.push_back(FormatV(format, args));
        va_end(args);
    }
    float GetTime() override { return time; }
    float GetFps() override { return fps; }
    void ShowFps(bool show) override { fpsShown = show; }
    void Shutdown() override { ++shutdowns; }
    // The whole message must match, including its line end: "Card: One of each kind\n" is found
    // only with the \n.
    bool Printed(const std::string& text) const {
        for (const std::string& p : prints)
            if (p == text) return true;
        return false;
    }
    bool Errored(const std::string& text) const {
        for (const std::string& e : errors)
            if (e == text) return true;
        return false;
    }
    bool Warned(const std::string& text) const {
        for (const std::string& w : warnings)
            if (w == text) return true;
        return false;
    }
    float time = 0;
    float fps = 60;
    bool fpsShown = false;
    int shutdowns = 0;
    std::vector<std::string> prints, errors, warnings;
};

// Handles are indices: a sound's into `loaded`, a source's into both `sourceSounds` and `states`.
// Nothing is ever removed from these lists, so a handle stays valid for the life of the fake.
class SessionSound final : public StubISound {
public:
    bool IsSoundEnabled() override { return soundOn; }
    bool IsMusicEnabled() override { return musicOn; }
    void SetSoundEnabled(bool on) override { soundOn = on; }
    void SetMusicEnabled(bool on) override { musicOn = on; }
    int LoadSound(const char* path, int) override {
        loaded.push_back(path);
        // The index of the entry just added. Loading the same path twice gives two handles.
        return static_cast<int>(loaded.size()) - 1;
    }
    int CreateSource(int sound) override {
        // A sound that failed to load gives no source, and the calls below that take a source
        // ignore a negative one.
        if (sound < 0) return -1;
        // This list and `states` must grow together, because one source number indexes both.
        sourceSounds.push_back(sound);
        states.push_back(SourceReady);
        return static_cast<int>(states.size()) - 1;
    }
    void Play(int source, bool loop) override {
        // The sign in `plays` tells a loop from a single play: source 3 is recorded as -3 when
        // looped and as 3 when not. PlayedPaths takes the sign off again.
        if (source >= 0) states[static_cast<size_t>(source)] = SourcePlaying, plays.push_back(source * (loop ? -1 : 1));
    }
    void Pause(int source) override {
        if (source >= 0) states[static_cast<size_t>(source)] = SourcePaused;
    }
    void Stop(int source) override {
        if (source >= 0) states[static_cast<size_t>(source)] = SourceStopped;
    }
    int GetSourceState(int source) override { return source >= 0 ? states[static_cast<size_t>(source)] : 0; }
    void SetSourceFade(int source, float fade) override {
        if (source >= 0) fades[source] = fade;
    }
    // Only counted. Sources and paths stay, so PlayedPaths still works after a release.
    void ReleaseAllSounds() override { ++releases; }
    std::map<int, float> fades;
    std::vector<int> sourceSounds; // the sound of each source
    // The file a source plays, and the files of every play so far, in order.
    std::string PathOf(int source) const { return loaded[static_cast<size_t>(sourceSounds[static_cast<size_t>(source)])]; }
    std::vector<std::string> PlayedPaths() const {
        std::vector<std::string> paths;
        for (int p : plays)
            paths.push_back(PathOf(p < 0 ? -p : p));
        return paths;
    }
    int SourceOf(const std::string& path) const {
        // Searches from the newest source back, so when a path has several sources the latest is
        // returned. The index is unsigned, hence the test before the decrement: it stops at 0
        // without wrapping.
        for (size_t i = sourceSounds.size(); i-- > 0;)
            if (PathOf(static_cast<int>(i)) == path) return static_cast<int>(i);
        return -1;
    }
    bool soundOn = true, musicOn = true;
    std::vector<std::string> loaded;
    std::vector<int> states, plays;
    int releases = 0;
};

// A renderer with a 800 x 600 back buffer and a real right-handed perspective projection.
class SessionRenderer final : public StubRenderer {
public:
    void GetResolution(int& w, int& h) override { w = 800, h = 600; }
    void GetVirtualSize(float& w, float& h) override { w = 640, h = 480; }
    bool CreateFont(const char*, bool, bool) override { return fontOk; }
    // The field of view is vertical and in radians. At 90 degrees y is 1, and with an aspect of
    // 4/3 x is 0.75. The camera looks down negative z, so clip w becomes the distance d ahead of
    // the eye and depth becomes 1 - nearDistance / d: 0 at the near plane, nearing 1 far away.
    void BuildProjectionMatrix(Matrix4& out, float fov, float aspect, float nearDistance) override {
        const float y = 1 / std::tan(fov / 2), x = y / aspect;
        out = Matrix4{};
        out.At(0, 0) = x;
        out.At(1, 1) = y;
        out.At(2, 2) = -1; // a far plane at infinity
        out.At(2, 3) = -1;
        out.At(3, 2) = -nearDistance;
        out.At(3, 3) = 0;
    }
    void DrawRect(const ScreenRect&, const Color& color) override { rects.push_back(color); }
    void DrawTexturedRect(const ScreenRect&, TextureHandle, const Color&) override { ++texturedRects; }
    int texturedRects = 0;
    struct Line3D {
        Vector3 from, to;
        Color color;
        bool depthTest = true;
    };
    // Each world line remembers whether the depth test was on: a mark drawn with it off shows over the scene.
    void DrawLine3D(const Vector3& from, const Vector3& to, const Color& color) override {
        lines3D.push_back({from, to, color, depthTest});
    }
    void SetDepthTest(bool on) override { depthTest = on; }
    std::vector<Line3D> lines3D;
    bool depthTest = true;
    void MeasureText(const char* text, int length, float& w, float& h, int) override {
        // Every character is 8 wide and 16 high in every font, so "Menu" measures 32 by 16. A
        // negative length means the whole string.
        w = 8.0f * static_cast<float>(length < 0 ? std::strlen(text) : static_cast<size_t>(length)), h = 16;
    }
    void DrawText(float x, float y, const char* text, const Color&, int) override { texts2D.push_back({text, {x, y}}); }
    std::vector<std::pair<std::string, Vector2>> texts2D;
    void DrawLine2D(const Vector2& from, const Vector2& to, const Color&) override { lines.push_back({from, to}); }
    bool ReadBackBuffer(std::vector<uint8_t>& rgba, int& w, int& h) override {
        if (!readBackOk) return false;
        w = h = 2;
        // Two by two pixels of four bytes each, every byte 200.
        rgba.assign(16, 200);
        return true;
    }
    // Render targets (an animation's frames): a handle nobody looks into; none when `targetsOk` is off.
    TextureHandle CreateTexture(int, int, bool, int, int usage, const void*) override {
        if (usage != 1 || !targetsOk) return nullptr;
        ++targets;
        // All targets share this one address, so only the count in `targets` tells how many are
        // alive, not the handles.
        return reinterpret_cast<TextureHandle>(&targetStorage);
    }
    // Releasing null subtracts nothing. Any other handle lowers the count by one, so a balanced
    // run ends at 0.
    void ReleaseTexture(TextureHandle texture) override { targets -= texture != nullptr; }
    alignas(16) unsigned char targetStorage[16] = {};
    bool targetsOk = true;
    bool readBackOk = true; // off: the picture drawn cannot be read back
    int targets = 0;        // alive
    std::vector<Color> rects;
    std::vector<std::pair<Vector2, Vector2>> lines;
    bool fontOk = true;
};

class SessionSystem final : public StubISystem {
public:
    void GetMousePosition(int& x, int& y) override { x = mouseX, y = mouseY; }
    void GetClientSize(int& w, int& h) override { w = 800, h = 600; }
    void ErrorBox(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        boxes.push_back(FormatV(format, args));
        va_end(args);
    }
    // The text is overwritten even when the clipboard is empty; the result then is false.
    bool GetClipboardText(std::string& text) override { return text = clipboard, !clipboard.empty(); }
    bool SetClipboardText(const char* text) override { return clipboard = text ? text : "", true; }
    bool IsWindowShown() override { return shown; }
    bool IsWindowFocused() override { return focused; }
    double GetIdleMilliseconds() override { return idleMs; }
    // A clock that moves on by `counterStep` ticks each time it is read (still by default).
    double GetCounter() override { return counter += counterStep; }
    double GetFrequency() override { return frequency; }
    // The frequency is 0 until a test sets it. With frequency 1000 and counterStep 1, each reading
    // is one millisecond after the last.
    double counter = 0, counterStep = 0, frequency = 0;
    int mouseX = 400, mouseY = 300;
    bool shown = true, focused = true;
    double idleMs = 0;
    std::vector<std::string> boxes;
    std::string clipboard;
};

// Records the source and runs none of it; 0 is returned for every string.
class SessionScript final : public StubIScript {
public:
    int DoString(const char* source) override {
        strings.push_back(source);
        return 0;
    }
    std::vector<std::string> strings;
};

class SessionConsole final : public StubIConsole {
public:
    void AddCommand(const char* name, ConsoleHandler handler, ConsoleArgKind) override {
        commands.push_back(name);
        // Registering a name again replaces its handler here, while `commands` lists both
        // registrations. A test can run a command by calling its handler from this map.
        handlers[name] = handler;
    }
    std::map<std::string, ConsoleHandler> handlers;
    void SetOpen(bool open) override { isOpen = open; }
    const char* GetContents() override { return contents.c_str(); }
    const char* GetHistory() override { return contents.c_str(); }
    std::vector<std::string> commands;
    std::string contents;
    bool isOpen = false;
};

} // namespace th
