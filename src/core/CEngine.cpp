// The engine core: start-up and shutdown order, the frame order, the input ring and the log channels.
// Builds on every subsystem interface; holds no game rules.
#include "core/CEngine.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/FramePacing.h"
#include "core/IConsole.h"
#include "core/ISystem.h"
#include "core/math/MathTypes.h"
#include "fs/IFileSystem.h"
#include "game/editor/IGameEdit.h"
#include "game/session/IGame.h"
#include "render/Renderer.h"
#include "render/ViewRecord.h"
#include "render/post/RenderConfig.h"
#include "render/resources/ResourceManager.h"
#include "scene/SceneManager.h"
#include "script/IScript.h"
#include "sound/ISound.h"
#include "ui/IUIManager.h"
#include "ui/UI.h"

namespace th {

namespace {

constexpr const char* kUiScriptPath = ".\\UIFiles\\ui.lua";

// A message without its final "\n", as the box shows it.
void StripNewline(char* text) {
    const size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == '\n') text[n - 1] = '\0';
}

} // namespace

void CEngine::Fatal(const char* message) {
    Error("%s\n", message);
    if (g_system) {
        g_system->ErrorBox("%s", message);
        g_system->Quit();
        return;
    }
    // Without a platform layer nobody can show the box or end the process; the main loop must not run.
    std::fprintf(stderr, "%s\n", message);
    std::exit(1);
}

bool CEngine::Require(const void* subsystem, const char* name) {
    if (subsystem) return true;
    // A build that lacks a subsystem cannot go past the step that needs it; say which one instead of
    // crashing. The steps before it still run, so what exists is exercised.
    char text[kMessageBufferSize];
    std::snprintf(text, sizeof text, "This build has no %s subsystem yet", name);
    Fatal(text);
    return false;
}

void CEngine::Init() {
    char text[kMessageBufferSize];
    if (!Require(g_fileSystem, "file system") || !Require(g_console, "console") || !Require(g_renderer, "renderer") ||
        !Require(g_system, "platform"))
        return;
    g_fileSystem->Init();
    if (!g_fileSystem->Mount()) return Fatal("Failed to initialize file system");
    g_console->Init();
    bool frameRateFile = false;
    m_frameCap = LoadFrameRateSettings(frameRateFile).frameCap;
    m_started = true;
    std::string settingsError;
    if (m_settingsStep && !m_settingsStep(settingsError)) return Fatal(settingsError.c_str());
    if (!g_renderer->Init()) return Fatal("Failed to initialize renderer");
    if (!g_system->Init()) {
        std::snprintf(text, sizeof text, "Failed to initialize %s system", g_system->GetName());
        return Fatal(text);
    }
    if (!g_renderer->CreateDevice()) {
        const RendererCaps* caps = g_renderer->GetCaps();
        std::snprintf(text, sizeof text, "Failed to initialize %s renderer", caps ? caps->name.c_str() : "");
        return Fatal(text);
    }
    if (!Require(g_script, "script")) return;
    if (!g_script->Init()) return Fatal("Failed to initialize script system");
    if (!g_script->DoFile(kUiScriptPath)) return Fatal("Failed to load file: .\\UIFiles\\ui.lua");
    if (!Require(g_sceneManager, "scene manager") || !Require(g_resourceManager, "resource manager")) return;
    g_sceneManager->Init();
    if (!Require(g_renderConfig, "render")) return;
    if (!g_renderConfig->Init()) return Fatal("Failed to initialize render system");
    if (!Require(g_uiManager, "UI manager")) return;
    g_uiManager->Init();
    if (!Require(g_sound, "sound")) return;
    if (!g_sound->Init()) return Fatal("Failed to initialize sound system");
    if (!Require(g_game, "game") || !Require(g_gameEdit, "map editor")) return;
    g_game->Init();
    m_consoleWindow = g_uiManager->FindUI("Console");
    g_system->RefreshCursorClip();
    m_suspended = 0;
}

void CEngine::Shutdown() {
    // Also the end of a start-up that failed half-way, so every subsystem may be missing or not started.
    if (g_fileSystem) g_fileSystem->CloseAll();
    if (g_sound) g_sound->Shutdown();
    if (g_uiManager) g_uiManager->Shutdown();
    if (g_renderConfig) g_renderConfig->Release();
    if (g_sceneManager) g_sceneManager->Shutdown();
    if (g_script) g_script->Shutdown();
    if (g_renderer) {
        g_renderer->DestroyDevice();
        g_renderer->Shutdown();
    }
    if (g_console) g_console->Shutdown();
    if (g_fileSystem) g_fileSystem->Shutdown();
    if (g_system) g_system->Quit();
}

void CEngine::Print(const char* format, ...) {
    char text[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (g_console) g_console->Print(text);
}

void CEngine::Warning(const char* format, ...) {
    static constexpr char kPrefix[] = "Warning: ";
    char text[kMessageBufferSize];
    std::memcpy(text, kPrefix, sizeof kPrefix);
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + sizeof kPrefix - 1, sizeof text - (sizeof kPrefix - 1), format, args);
    va_end(args);
    if (g_console) g_console->Print(text);
}

void CEngine::Error(const char* format, ...) {
    char text[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    if (m_consoleWindow) {
        if (!m_consoleWindow->IsVisible()) {
            m_consoleWindow->SetVisible(true);
            g_uiManager->SetTopWindow(m_consoleWindow);
            g_console->SetOpen(true);
        }
        g_console->Print(text);
    }
    WriteErrorLog(text);
}

void CEngine::WriteErrorLog(const char* message) {
    if (!g_fileSystem || !g_system) return;
    DateTime now;
    g_system->GetDateTime(now);
    // Append only: the log keeps the errors of earlier runs, so it is never opened for writing.
    IFile* file = g_fileSystem->Open(kErrorLogPath, FileAppend);
    if (!file) return;
    char line[kMessageBufferSize];
    std::snprintf(line, sizeof line, "%s", message);
    StripNewline(line);
    file->Printf("%d-%d-%d %d:%d:%d -- %s\r\n", now.year, now.month, now.day, now.hour, now.minute, now.second, line);
    g_fileSystem->Close(file);
}

void CEngine::PostEvent(int32_t kind, int32_t value1, int32_t value2) {
    const uint32_t next = (m_writeIndex + 1) % kEventQueueSize;
    if (next == m_readIndex) {
        Warning("Event queue is full\n");
        return;
    }
    m_eventQueue[next] = InputEvent{kind, value1, value2};
    m_writeIndex = next;
}

void CEngine::Frame(float time) {
    const float delta = time - m_previousTime;
    m_previousTime = time;
    m_currentTime = time;

    g_system->PumpMessages();
    g_uiManager->UpdateMouse();
    DispatchEvents();
    CheckDevice();
    g_game->Update(time);
    if (m_suspended) return;
    DrawFrame(delta);
}

bool CEngine::HasPlayerSettings() { return !m_started || PlayerSettingsSaved(); }

void CEngine::DispatchEvents() {
    int32_t previousKind = 0, previousCode = 0;
    while (m_readIndex != m_writeIndex) {
        m_readIndex = (m_readIndex + 1) % kEventQueueSize;
        const InputEvent event = m_eventQueue[m_readIndex];
        // A key the game waits for (a new key for an action) is its own, Escape included.
        const bool captured =
            event.kind == EventKey && event.value2 != 0 && !IsMouseCode(event.value1) && g_game->IsCapturingKey();
        const bool consumed = !captured && g_uiManager->HandleEvent(event);
        // Actions are driven by keys. Of the typed characters only the backquote reaches the game: it has no
        // key-down of its own (its code is the one the key table calls "`", the console's default), so a '.'
        // or a 'p' typed outside an edit box fires nothing bound to Delete or F1.
        const bool gameCharacter = event.kind == EventChar && event.value1 == KEY_NUMPAD0;
        if (!consumed && (event.kind == EventKey || gameCharacter)) {
            // The character that follows its own key press reaches the UI but not the game a second time.
            const bool echo = previousKind == EventKey && event.kind == EventChar && event.value1 == previousCode;
            if (!echo) g_game->OnKey(event.value1, event.value2);
        }
        previousKind = event.kind;
        previousCode = event.value1;
    }
}

void CEngine::CheckDevice() {
    const int status = g_renderer->CheckDevice();
    if (status == DeviceLost && !m_suspended) {
        m_suspended = 1;
        m_savedGameState = g_game->GetState();
        g_game->SetState(GamePaused);
    } else if (status == DeviceResettable && m_suspended) {
        g_renderer->RestartDevice();
        g_system->RefreshCursorClip();
        g_game->SetState(m_savedGameState);
        m_suspended = 0;
    }
}

void CEngine::DrawFrame(float delta) {
    g_renderer->BeginFrame();
    // An animation being saved draws its own frame off screen and puts it on the screen; otherwise the scene.
    if (!g_game->DrawAnimationFrame()) {
        g_renderer->Clear(ClearColor | ClearDepth | ClearStencil);
        const ViewRecord* camera = g_game->GetCameraView();
        g_renderConfig->DrawScene(m_currentTime, camera);
        if (g_game->GetState() == GameEditing) g_gameEdit->DrawOverlay(camera);
        else g_game->DrawOverlay(camera); // the running mission's marks (a hint)
    }
    g_renderer->Begin2D();
    g_uiManager->Draw();
    if (m_fpsShown) {
        m_fpsTimer += delta;
        if (m_fpsTimer >= 1000.0f) {
            m_fps = 1000.0f / delta;
            m_fpsTimer -= 1000.0f;
        }
        char text[32];
        std::snprintf(text, sizeof text, "FPS:%.1f", m_fps);
        g_renderer->DrawText(0, 50, text, colors::kCyan, 0);
    }
    g_renderer->End2D();
    g_renderer->EndFrame();
}

void CEngine::SetFrameCap(int framesPerSecond) {
    m_frameCap = framesPerSecond < 0 ? 0 : framesPerSecond > kMaxFrameCap ? kMaxFrameCap : framesPerSecond;
}

void PaceFrame(double frameStart, double frequency, int frameCap) {
    if (!g_activeSystem || frequency <= 0) return;
    PacingState state;
    state.windowShown = g_activeSystem->IsWindowShown();
    // The menus and a paused mission draw the same picture frame after frame until something happens, unless
    // the menus' backdrop is moving.
    state.backdrop = g_game && g_game->IsBackdropLive();
    const bool untouched = g_activeSystem->GetIdleMilliseconds() >= kIdleAfterMs;
    const int gameState = g_game ? g_game->GetState() : GameOther;
    // The editor left alone draws the same picture too, once its camera has stopped (the screen's edge and
    // held keys scroll it without an event).
    const ViewRecord* view = gameState == GameEditing ? g_game->GetCameraView() : nullptr;
    static Vector3 lastEye, lastTarget;
    const auto same = [](const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    const bool cameraStill = view && same(view->eye, lastEye) && same(view->target, lastTarget);
    if (view) lastEye = view->eye, lastTarget = view->target;
    state.idle = untouched && ((gameState == GamePaused && !state.backdrop) || (gameState == GameEditing && cameraStill));
    state.frameCap = frameCap;
    state.verticalSync = g_renderer && g_renderer->GetCaps() && g_renderer->GetCaps()->verticalSync;
    state.exporting = g_game && g_game->IsSavingAnimation();
    const double elapsed = (g_activeSystem->GetCounter() - frameStart) * 1000.0 / frequency;
    const double wait = FramePeriodMs(state) - elapsed;
    if (wait <= 0) return;
    if (WaitEndsOnInput(state)) g_activeSystem->WaitForEvent(wait);
    else g_activeSystem->Sleep(wait);
}

float AdvanceGameTime(float gameTime, double lastFrameTicks, double frequency, int gameState, bool backdropLive) {
    if ((gameState == GamePaused && !backdropLive) || frequency <= 0) return gameTime;
    return gameTime + static_cast<float>(lastFrameTicks * 1000000.0 / frequency * 0.001);
}

void RunMainLoop() {
    g_system->SetInstance(nullptr);
    g_engine->Init();
    if (!g_activeSystem) std::exit(1); // start-up failed before the platform layer came up
    const double frequency = g_activeSystem->GetFrequency();
    g_engine->Frame(0);
    float gameTime = 0;
    double lastFrameTicks = 0;
    for (;;) {
        gameTime = AdvanceGameTime(gameTime, lastFrameTicks, frequency, g_game->GetState(), g_game->IsBackdropLive());
        const double start = g_activeSystem->GetCounter();
        g_engine->Frame(gameTime);
        // The wait counts towards the next frame's time step: the game runs at the clock's speed whatever
        // the frame rate.
        PaceFrame(start, frequency, g_engine->GetFrameCap());
        lastFrameTicks = g_activeSystem->GetCounter() - start;
    }
}

} // namespace th
