// The engine core: start-up and shutdown order, the frame, the input event ring and the log channels.
// Calls every other subsystem through its global pointer; included only by core, the wiring and tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/IEngine.h"
#include "core/InputEvent.h"

namespace th {

class UI;

inline constexpr int kEventQueueSize = 256;
inline constexpr int kMessageBufferSize = 1024;
inline constexpr const char* kErrorLogPath = ".\\Error.log";

class CEngine final : public IEngine {
public:
    void Init() override;
    void Shutdown() override;
    bool IsSuspended() override { return m_suspended != 0; }
    bool IsFpsShown() override { return m_fpsShown; }
    void ShowFps(bool show) override { m_fpsShown = show; }
    float GetFps() override { return m_fps; }
    void Print(const char* format, ...) override TH_PRINTF(2, 3);
    void Error(const char* format, ...) override TH_PRINTF(2, 3);
    void Warning(const char* format, ...) override TH_PRINTF(2, 3);
    void Frame(float time) override;
    float GetTime() override { return m_currentTime; }
    void PostEvent(int32_t kind, int32_t value1, int32_t value2) override;
    int GetFrameCap() override { return m_frameCap; }
    void SetFrameCap(int framesPerSecond) override;
    bool HasPlayerSettings() override;

    // The wiring's reading of the player's settings file, run once during Init once the file system is up and
    // before the renderer starts: it hands the values to the parts that use them. False (with the message in
    // `error`) is fatal. Without one the parts keep the values they hold.
    void SetSettingsStep(std::function<bool(std::string& error)> step) { m_settingsStep = std::move(step); }

private:
    // Logs the message, shows the box and ends the program (returns only when Quit is a test fake).
    void Fatal(const char* message);
    // Fatal with "This build has no %s subsystem yet" when the subsystem is missing; false then.
    bool Require(const void* subsystem, const char* name);
    void DispatchEvents();
    void CheckDevice();
    void DrawFrame(float delta);
    void WriteErrorLog(const char* message);

    bool m_fpsShown = false;
    float m_fpsTimer = 0;
    float m_fps = 60.0f;
    float m_currentTime = 0;
    UI* m_consoleWindow = nullptr;
    InputEvent m_eventQueue[kEventQueueSize];
    uint32_t m_readIndex = 0;
    uint32_t m_writeIndex = 0;
    int32_t m_suspended = 1;
    int m_savedGameState = 0;
    float m_previousTime = 0;
    int m_frameCap = 60;
    // Until Init, the settings count as chosen: tools that drive the engine without starting it draw at the
    // quality they ask for. From then on the frame-rate file is looked for each time.
    bool m_started = false;
    std::function<bool(std::string& error)> m_settingsStep;
};

// Adds the measured duration of the previous loop pass to the game time unless the game is paused (state 1)
// and the menus' backdrop stands still.
float AdvanceGameTime(float gameTime, double lastFrameTicks, double frequency, int gameState, bool backdropLive = false);

// Waits after a frame that started at `frameStart` (counter ticks of the active platform layer) until the
// next one is due under `frameCap` (see FramePacing.h).
void PaceFrame(double frameStart, double frequency, int frameCap);

// Runs the program: SetInstance, Init, the first frame at time 0, then frames for ever.
[[noreturn]] void RunMainLoop();

} // namespace th
