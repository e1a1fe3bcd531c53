// Saving a best run as an animated GIF while the game runs (see AnimationExport.h): the run is opened and
// played back off screen, one frame of the animation a frame of the game, under a progress window. The run
// moves on by the animation's step each frame, whatever the real time, so the file is the same on a fast
// machine and a slow one; the screen shows the frame being drawn.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/IEngine.h"
#include "fs/IFileSystem.h"
#include "game/session/CGame.h"
#include "render/Renderer.h"
#include "render/Screenshot.h"
#include "render/post/RenderConfig.h"
#include "sound/ISound.h"
#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace th {

namespace {

constexpr int kProgressRange = 1000;

// The animation's picture on the screen (the middle 4:3), in interface units; empty without a screen.
ScreenRect PictureRect() {
    int w = 0, h = 0;
    g_renderer->GetResolution(w, h);
    float vw = 0, vh = 0;
    g_renderer->GetVirtualSize(vw, vh);
    if (w <= 0 || h <= 0) return ScreenRect{};
    const AnimationCrop crop = CropFor(w, h);
    const float sx = vw / static_cast<float>(w), sy = vh / static_cast<float>(h);
    return ScreenRect{static_cast<float>(crop.x) * sx, static_cast<float>(crop.y) * sy, static_cast<float>(crop.x + crop.width) * sx,
                      static_cast<float>(crop.y + crop.height) * sy};
}

// The player's pictures folder, else the game's screenshots beside its other files.
std::string AnimationFolder() {
    std::error_code ec;
    const std::string screenshots = g_fileSystem->WritePath(kScreenshotFolder);
    return PicturesFolder(std::getenv("XDG_PICTURES_DIR"),
                          DesktopPicturesFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
                          screenshots.empty() ? std::string() : std::filesystem::absolute(screenshots, ec).string());
}

} // namespace

void CGame::RemoveStaleAnimations() {
    const std::string folder = AnimationFolder();
    const int removed = folder.empty() ? 0 : RemoveStaleAnimationParts(folder);
    if (removed > 0) g_engine->Print("Removed %d unfinished animation file%s from %s\n", removed, removed == 1 ? "" : "s", folder.c_str());
}

float CGame::OverlayClock() const {
    return m_animation.Active() ? static_cast<float>(m_run.GameTime()) + m_animationAfterWinMs : g_engine->GetTime();
}

bool CGame::SaveAnimation(int row, int width) {
    if (m_animation.Active() || (m_mode != GameModeNormal && m_mode != GameModeSurvival)) return false;
    // A list's row, from the menus (which are left in no mode when nothing comes of it), or the Win window's
    // mission just played.
    const bool fromList = row >= 0;
    if (!fromList && m_editorTest) { // the editor's test run is nobody's best run
        g_engine->Print("A test run of the editor is not kept: there is no run to save\n");
        ShowAnimationResult("The animation was not saved", "A test run of the editor is not kept. Save the map, then win it as a mission.");
        return false;
    }
    if (!fromList) row = m_row;
    Replay replay;
    std::string name, why;
    if (!ReadBestRun(row, replay, name, &why)) {
        if (fromList) m_mode = GameModeNone;
        if (!why.empty()) ShowAnimationResult("The animation was not saved", why);
        return false;
    }
    std::error_code ec;
    const std::string folder = AnimationFolder();
    if (folder.empty()) {
        if (fromList) m_mode = GameModeNone;
        return false;
    }
    std::filesystem::create_directories(folder, ec); // a missing folder is said by the export's first open
    const bool survival = m_mode == GameModeSurvival;
    const bool large = width >= 640;
    if (BeginAnimation(row, replay, AnimationPath(folder, name, survival, replay.seconds, replay.cars), large ? 640 : 480,
                       large ? 480 : 360))
        return true;
    if (fromList) m_mode = GameModeNone;
    return false;
}

bool CGame::BeginAnimation(int row, const Replay& run, const std::string& path, int width, int height) {
    if (m_animation.Active()) return false;
    m_animationFile.clear();
    m_animationError.clear();
    m_animationFrames = 0;
    // How long the run is, for the progress bar: a normal run's clock, else its last click.
    float expected = m_mode == GameModeNormal ? static_cast<float>(run.seconds) * 1000.0f : 0.0f;
    if (!run.clicks.empty()) expected = std::max(expected, static_cast<float>(run.clicks.back().timeMs) + 10000.0f);
    std::string error;
    if (!m_animation.Begin(path, width, height, expected, error)) {
        FinishAnimation(error, false);
        return false;
    }
    m_animationRun = run;
    m_animationRow = row;
    // The strip after the running clock: the result, the par and the player's marks.
    if (m_mode == GameModeSurvival) {
        m_animationStrip = std::to_string(run.cars) + (run.cars == 1 ? " car" : " cars");
    } else {
        m_animationStrip = "won in " + ClockText(run.seconds);
        const auto par = m_lists.Pars().find(run.mission);
        if (par != m_lists.Pars().end() && par->second.seconds > 0) {
            m_animationStrip += ", par " + ClockText(par->second.seconds);
            const unsigned marks = m_lists.MarksOf(run.mission);
            if (marks) m_animationStrip += ", marks " + MarksCell(marks);
        }
    }
    // The run plays silently: its sounds would come in bursts.
    m_animationSound = g_sound->IsSoundEnabled();
    m_animationMusic = g_sound->IsMusicEnabled();
    g_sound->SetSoundEnabled(false);
    g_sound->SetMusicEnabled(false);
    g_engine->Print("Saving the best run of %s as an animation...\n", run.mission.c_str());
    PlayAnimationRun();
    return m_animation.Active();
}

// Opens the mission again and plays the run from its start, for the pass that begins.
void CGame::PlayAnimationRun() {
    // The mission on show (the first pass's from the Win window, or the last pass's run) is taken down first.
    const int mode = m_mode;
    if (m_animationOpened || (!m_backdrop.Running() && !m_entities.empty())) StopMission();
    m_mode = mode;
    m_animationPlaying = m_animationFrameDrawn = m_animationRunOver = false;
    m_animationOpened = true;
    m_animationAfterWinMs = 0;
    m_animationPictureTaken = false; // the last pass's picture is not shown under this pass's progress
    m_clickMarks.Clear();
    if (!OpenMission(m_animationRow)) {
        FinishAnimation("The mission could not be opened", false);
        return;
    }
    PlayBack(m_animationRun);
    HideAllButAnimation();
}

// Only the progress window is on the screen while the run plays; the windows the mission's opening and
// loading show are hidden again.
void CGame::HideAllButAnimation() {
    for (UI* w : {m_load, m_start, m_win, m_lose, m_survival, m_menu, m_gameWindow})
        if (w && w->IsVisible()) Show(w, false);
    if (m_animationWindow && !m_animationWindow->IsVisible()) Show(m_animationWindow, true);
    Show(m_animationProgress, true); // the last export's result may still be on show
    Show(m_animationCancel, true);
    Show(m_animationOk, false);
}

// The mission is loaded: the map in the middle of the animation's picture, and only the progress window on
// the screen.
void CGame::StartAnimationRun() {
    int w = 0, h = 0;
    g_renderer->GetResolution(w, h);
    const AnimationCrop crop = CropFor(w, h);
    if (w > 0 && h > 0) {
        const float cx = static_cast<float>(crop.width) / static_cast<float>(w), cy = static_cast<float>(crop.height) / static_cast<float>(h);
        ViewRegion region;
        region.left = -0.96f * cx, region.right = 0.96f * cx, region.top = 0.96f * cy;
        region.bottom = -cy + 2 * cy * (kAnimationStripHeight + 8) / 480;
        region.centred = true;
        FrameMapIn(region);
    }
    HideAllButAnimation();
    m_animationPlaying = true;
    m_animationFrameDrawn = false;
}

void CGame::EndAnimationPass() {
    m_animationRunOver = false;
    std::string error;
    if (m_animation.EndPass(error)) {
        PlayAnimationRun(); // the frames, this time
        return;
    }
    m_animationFrames = m_animation.FramesWritten();
    FinishAnimation(error, false);
}

bool CGame::CancelAnimation() {
    if (!m_animation.Active()) return false;
    m_animation.Cancel();
    FinishAnimation("", true);
    return true;
}

// The export is over (saved, failed with `error`, or cancelled): the run is taken down, the list it came from
// is back, and the progress window says how it went.
void CGame::FinishAnimation(const std::string& error, bool cancelled) {
    const bool saved = error.empty() && !cancelled;
    m_animation.Cancel(); // nothing is left open
    if (m_animationTarget) g_renderer->ReleaseTexture(m_animationTarget);
    m_animationTarget = nullptr;
    m_animationTargetWidth = m_animationTargetHeight = 0;
    if (m_animationOpened) StopMission(); // back to the list; a Win window whose export never began stays
    m_animationOpened = false;
    m_animationPlaying = m_animationFrameDrawn = m_animationRunOver = false;
    if (m_animationSound || m_animationMusic) {
        g_sound->SetSoundEnabled(m_animationSound);
        g_sound->SetMusicEnabled(m_animationMusic);
        m_animationSound = m_animationMusic = false;
    }
    m_animationError = error;
    if (saved) {
        m_animationFile = m_animation.Path();
        g_engine->Print("Animation saved: %s\n", m_animationFile.c_str());
    } else if (cancelled) {
        g_engine->Print("Animation cancelled: no file was saved\n");
    } else {
        g_engine->Warning("%s\n", error.c_str());
    }
    // The window stays to say where the file went, or why there is none; a cancelled export just ends.
    if (cancelled) Show(m_animationWindow, false);
    else ShowAnimationResult(saved ? "Animation saved" : "The animation was not saved", saved ? m_animationFile : error);
}

void CGame::ShowAnimationResult(const char* title, const std::string& text) {
    SetText(m_animationTitle, title);
    SetText(m_animationText, text.c_str());
    Show(m_animationWindow, false); // shown again, over the windows shown since (the list the run's end brought back)
    Show(m_animationWindow, true);
    Show(m_animationProgress, false);
    Show(m_animationCancel, false);
    Show(m_animationOk, true);
}

// The progress window's title, line and bar for where the export is.
void CGame::ShowAnimationProgress() {
    if (!m_animation.Active()) return;
    SetText(m_animationTitle, "Saving the animation");
    char text[160];
    if (m_animation.CurrentPass() == AnimationExport::Pass::Palette)
        std::snprintf(text, sizeof text, "%s: choosing its colours", m_animationRun.mission.c_str());
    else
        std::snprintf(text, sizeof text, "%s: frame %d of about %d", m_animationRun.mission.c_str(), m_animation.FramesTaken() + 1,
                      m_animation.FrameCount());
    SetText(m_animationText, text);
    if (m_animationProgress) {
        m_animationProgress->SetRange(0, kProgressRange);
        m_animationProgress->SetStep(0);
        m_animationProgress->SetPos(static_cast<int>(m_animation.Progress() * kProgressRange));
        m_animationProgress->Step();
    }
}

// The strip under the animation's picture: the mission, its running clock and how the run ended.
void CGame::DrawAnimationStrip() {
    const ScreenRect picture = PictureRect();
    if (picture.y1 <= picture.y0) return;
    const float x0 = picture.x0, y0 = picture.y0, cw = picture.x1 - picture.x0, ch = picture.y1 - picture.y0;
    const float unit = ch / 480;
    g_renderer->DrawRect(ScreenRect{x0, y0 + ch - kAnimationStripHeight * unit, x0 + cw, y0 + ch},
                         Color{0x12 / 255.0f, 0x17 / 255.0f, 0x1E / 255.0f, 1});
    // In the caption font, the mission's name cut short (and "..." added) when the line would leave the strip.
    char text[192];
    const std::string clock = ClockText(std::max(m_clock, 0));
    const std::string& mission = m_animationRun.mission;
    const float room = cw - 24 * unit;
    size_t kept = mission.size();
    for (;;) {
        std::snprintf(text, sizeof text, "%.*s%s   %s   %s", static_cast<int>(kept), mission.c_str(), kept < mission.size() ? "..." : "",
                      clock.c_str(), m_animationStrip.c_str());
        float width = 0, height = 0;
        g_renderer->MeasureText(text, -1, width, height, kCaptionFont);
        if (width <= room || kept == 0) break;
        --kept;
    }
    g_renderer->DrawText(x0 + 12 * unit, y0 + ch - 27 * unit, text, Color{0.95f, 0.96f, 0.97f, 1}, kCaptionFont);
}

bool CGame::DrawAnimationFrame() {
    if (!m_animation.Active()) return false;
    Renderer& r = *g_renderer;
    int w = 0, h = 0;
    r.GetResolution(w, h);
    if (m_animationPlaying && !m_animationFrameDrawn && !m_animationRunOver && w > 0 && h > 0) {
        // The picture is drawn at the screen's size, so the scene, its glow and the strip's type are drawn as
        // on the screen; the middle 4:3 of it becomes the frame.
        if (!m_animationTarget || m_animationTargetWidth != w || m_animationTargetHeight != h) {
            if (m_animationTarget) r.ReleaseTexture(m_animationTarget);
            m_animationTarget = r.CreateTexture(w, h, false, 3, 1, nullptr);
            m_animationTargetWidth = w, m_animationTargetHeight = h;
        }
        std::string error;
        bool taken = false;
        if (m_animationTarget) {
            const RenderTargetRef screen = r.GetRenderTarget();
            r.SetRenderTarget(RenderTargetRef{RenderTargetTexture, m_animationTarget});
            r.Clear(ClearColor | ClearDepth | ClearStencil);
            const ViewRecord* camera = GetCameraView();
            // The scene's own clock is the run's, so that what moves with time moves as the run does (the
            // win's burst too, drawn on after the run has stopped).
            g_renderConfig->DrawScene(OverlayClock(), camera);
            DrawOverlay(camera);
            if (camera) m_clickMarks.Draw(r, *camera, OverlayClock());
            r.Begin2D();
            DrawAnimationStrip();
            r.End2D();
            const bool read = ReadScreenPicture(r, m_animationShot);
            r.SetRenderTarget(screen);
            if (read) {
                ScaleRegion(m_animationShot, CropFor(m_animationShot.width, m_animationShot.height), m_animation.Width(),
                            m_animation.Height(), m_animationFrame);
                taken = m_animation.Take(m_animationFrame.data(), OverlayClock(), error);
            } else {
                error = "The picture could not be read back from the graphics card";
            }
        } else {
            error = "There is no room on the graphics card for the animation's picture";
        }
        if (!taken) {
            FinishAnimation(error.empty() ? "The animation could not be drawn" : error, false);
        } else {
            m_animationFrameDrawn = m_animationPictureTaken = true;
            // Once the last car is in, the run stands still while the win is celebrated: the frames go on by
            // the animation's step through the celebration, so the last frame (held) shows the win.
            if (m_celebrationEnd > 0) {
                m_animationAfterWinMs += m_animation.StepMs();
                m_animationFrameDrawn = false;
            }
            // The run is over when the factory stops: the last car's celebration drawn, the time, or too long.
            const float now = static_cast<float>(m_run.GameTime());
            m_animationRunOver = m_state != GameWorking || m_animationAfterWinMs > kCelebrationMs || now >= kAnimationLongestRunMs ||
                                 (m_mode == GameModeNormal && now > static_cast<float>(m_timeLimit + 5) * 1000.0f);
            if (m_animationRunOver) m_animationPlaying = false;
        }
    }
    // The screen: the frame being drawn, dimmed, under the progress window.
    r.Clear(ClearColor | ClearDepth | ClearStencil);
    r.Begin2D();
    float vw = 0, vh = 0;
    r.GetVirtualSize(vw, vh);
    if (m_animationTarget && m_animationPictureTaken && w > 0 && h > 0) {
        r.DrawTexturedRect(ScreenRect{0, 0, vw, vh}, m_animationTarget, Color{1, 1, 1, 1});
        // What is outside the animation's picture is dimmed.
        const ScreenRect picture = PictureRect();
        const float x0 = picture.x0, x1 = picture.x1, y0 = picture.y0, y1 = picture.y1;
        const Color dim{0.05f, 0.06f, 0.08f, 0.75f};
        if (x0 > 0) r.DrawRect(ScreenRect{0, 0, x0, vh}, dim), r.DrawRect(ScreenRect{x1, 0, vw, vh}, dim);
        if (y0 > 0) r.DrawRect(ScreenRect{x0, 0, x1, y0}, dim), r.DrawRect(ScreenRect{x0, y1, x1, vh}, dim);
    }
    r.End2D();
    return true;
}

} // namespace th
