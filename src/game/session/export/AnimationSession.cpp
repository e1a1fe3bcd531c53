// Saving a best run as an animation while the game runs (see AnimationSession.h).
#include "game/session/export/AnimationSession.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/IEngine.h"
#include "fs/IFileSystem.h"
#include "game/GameTypes.h"
#include "game/progress/MissionMarks.h"
#include "game/session/IGame.h"
#include "game/session/MissionLists.h"
#include "game/session/export/AnimationHost.h"
#include "game/session/run/RunClock.h"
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
    return ScreenRect{static_cast<float>(crop.x) * sx, static_cast<float>(crop.y) * sy,
                      static_cast<float>(crop.x + crop.width) * sx, static_cast<float>(crop.y + crop.height) * sy};
}

// The player's pictures folder, else the game's screenshots beside its other files.
std::string AnimationFolder() {
    std::error_code ec;
    const std::string screenshots = g_fileSystem->WritePath(kScreenshotFolder);
    return PicturesFolder(std::getenv("XDG_PICTURES_DIR"),
                          DesktopPicturesFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
                          screenshots.empty() ? std::string() : std::filesystem::absolute(screenshots, ec).string());
}

void Show(UI* window, bool visible) {
    if (window) window->SetVisible(visible);
}

void SetText(Text* text, const char* value) {
    if (text) text->SetText(value);
}

} // namespace

void AnimationSession::Bind() {
    m_window = g_uiManager->FindUI("AnimationWindow");
    m_cancel = g_uiManager->FindUI("AnimationCancel");
    m_ok = g_uiManager->FindUI("AnimationOk");
    m_title = FindWidget<Text>("AnimationTitle");
    m_text = FindWidget<Text>("AnimationText");
    m_progress = FindWidget<Progress>("AnimationProgress");
}

void AnimationSession::RemoveStaleFiles() {
    const std::string folder = AnimationFolder();
    const int removed = folder.empty() ? 0 : RemoveStaleAnimationParts(folder);
    if (removed > 0)
        g_engine->Print("Removed %d unfinished animation file%s from %s\n", removed, removed == 1 ? "" : "s", folder.c_str());
}

float AnimationSession::OverlayClock() const {
    return Active() ? static_cast<float>(m_clock.GameTime()) + m_afterWinMs : g_engine->GetTime();
}

bool AnimationSession::Save(int row, int width, int playedRow, bool editorTest) {
    const int mode = m_host.RunMode();
    if (Active() || (mode != GameModeNormal && mode != GameModeSurvival)) return false;
    // A list's row, from the menus (which are left in no mode when nothing comes of it), or the Win window's
    // mission just played.
    const bool fromList = row >= 0;
    if (!fromList && editorTest) { // the editor's test run is nobody's best run
        g_engine->Print("A test run of the editor is not kept: there is no run to save\n");
        ShowResult("The animation was not saved",
                   "A test run of the editor is not kept. Save the map, then win it as a mission.");
        return false;
    }
    if (!fromList) row = playedRow;
    Replay replay;
    std::string name, why;
    if (!m_host.BestRunOf(row, replay, name, why)) {
        if (fromList) m_host.SetRunMode(GameModeNone);
        if (!why.empty()) ShowResult("The animation was not saved", why);
        return false;
    }
    std::error_code ec;
    const std::string folder = AnimationFolder();
    if (folder.empty()) {
        if (fromList) m_host.SetRunMode(GameModeNone);
        return false;
    }
    std::filesystem::create_directories(folder, ec); // a missing folder is said by the export's first open
    const bool survival = mode == GameModeSurvival;
    const bool large = width >= 640;
    if (Begin(row, replay, AnimationPath(folder, name, survival, replay.seconds, replay.cars), large ? 640 : 480,
              large ? 480 : 360))
        return true;
    if (fromList) m_host.SetRunMode(GameModeNone);
    return false;
}

bool AnimationSession::Begin(int row, const Replay& run, const std::string& path, int width, int height) {
    if (Active()) return false;
    m_file.clear();
    m_error.clear();
    m_frames = 0;
    const int mode = m_host.RunMode();
    // How long the run is, for the progress bar: a normal run's clock, else its last click.
    float expected = mode == GameModeNormal ? static_cast<float>(run.seconds) * 1000.0f : 0.0f;
    if (!run.clicks.empty()) expected = std::max(expected, static_cast<float>(run.clicks.back().timeMs) + 10000.0f);
    std::string error;
    if (!m_plan.Begin(path, width, height, expected, error)) {
        Finish(error, false);
        return false;
    }
    m_played = run;
    m_row = row;
    // The strip after the running clock: the result, the par and the player's marks.
    if (mode == GameModeSurvival) {
        m_strip = std::to_string(run.cars) + (run.cars == 1 ? " car" : " cars");
    } else {
        m_strip = "won in " + ClockText(run.seconds);
        const auto par = m_lists.Pars().find(run.mission);
        if (par != m_lists.Pars().end() && par->second.seconds > 0) {
            m_strip += ", par " + ClockText(par->second.seconds);
            const unsigned marks = m_lists.MarksOf(run.mission);
            if (marks) m_strip += ", marks " + MarksCell(marks);
        }
    }
    // The run plays silently: its sounds would come in bursts.
    m_sound = g_sound->IsSoundEnabled();
    m_music = g_sound->IsMusicEnabled();
    g_sound->SetSoundEnabled(false);
    g_sound->SetMusicEnabled(false);
    g_engine->Print("Saving the best run of %s as an animation...\n", run.mission.c_str());
    PlayRun();
    return Active();
}

void AnimationSession::PlayRun() {
    // The mission on show (the first pass's from the Win window, or the last pass's run) is taken down first.
    const int mode = m_host.RunMode();
    if (m_opened || m_host.MissionOnShow()) m_host.StopRun();
    m_host.SetRunMode(mode);
    m_playing = m_frameDrawn = m_runOver = false;
    m_opened = true;
    m_afterWinMs = 0;
    m_pictureTaken = false; // the last pass's picture is not shown under this pass's progress
    m_clickRings.Clear();
    if (!m_host.OpenRun(m_row, m_played)) {
        Finish("The mission could not be opened", false);
        return;
    }
    HideAllButProgress();
}

// Only the progress window is on the screen while the run plays; the windows the mission's opening and
// loading show are hidden again.
void AnimationSession::HideAllButProgress() {
    m_host.HideRunWindows();
    if (m_window && !m_window->IsVisible()) Show(m_window, true);
    Show(m_progress, true); // the last export's result may still be on show
    Show(m_cancel, true);
    Show(m_ok, false);
}

void AnimationSession::OnRunLoaded() {
    int w = 0, h = 0;
    g_renderer->GetResolution(w, h);
    const AnimationCrop crop = CropFor(w, h);
    if (w > 0 && h > 0) {
        const float cx = static_cast<float>(crop.width) / static_cast<float>(w),
                    cy = static_cast<float>(crop.height) / static_cast<float>(h);
        m_host.FrameMapCentredIn(-0.96f * cx, 0.96f * cx, -cy + 2 * cy * (kAnimationStripHeight + 8) / 480, 0.96f * cy);
    }
    HideAllButProgress();
    m_playing = true;
    m_frameDrawn = false;
}

void AnimationSession::Update() {
    if (Active() && m_runOver) EndPass();
    if (Active()) ShowProgress();
}

void AnimationSession::PayForFrame() {
    if (!m_frameDrawn) return;
    m_clock.Pay(m_plan.StepMs());
    m_frameDrawn = false;
}

void AnimationSession::EndPass() {
    m_runOver = false;
    std::string error;
    if (m_plan.EndPass(error)) {
        PlayRun(); // the frames, this time
        return;
    }
    m_frames = m_plan.FramesWritten();
    Finish(error, false);
}

bool AnimationSession::Cancel() {
    if (!Active()) return false;
    m_plan.Cancel();
    Finish("", true);
    return true;
}

void AnimationSession::Finish(const std::string& error, bool cancelled) {
    const bool saved = error.empty() && !cancelled;
    m_plan.Cancel(); // nothing is left open
    if (m_target) g_renderer->ReleaseTexture(m_target);
    m_target = nullptr;
    m_targetWidth = m_targetHeight = 0;
    if (m_opened) m_host.StopRun(); // back to the list; a Win window whose export never began stays
    m_opened = false;
    m_playing = m_frameDrawn = m_runOver = false;
    if (m_sound || m_music) {
        g_sound->SetSoundEnabled(m_sound);
        g_sound->SetMusicEnabled(m_music);
        m_sound = m_music = false;
    }
    m_error = error;
    if (saved) {
        m_file = m_plan.Path();
        g_engine->Print("Animation saved: %s\n", m_file.c_str());
    } else if (cancelled) {
        g_engine->Print("Animation cancelled: no file was saved\n");
    } else {
        g_engine->Warning("%s\n", error.c_str());
    }
    // The window stays to say where the file went, or why there is none; a cancelled export just ends.
    if (cancelled) Show(m_window, false);
    else ShowResult(saved ? "Animation saved" : "The animation was not saved", saved ? m_file : error);
}

void AnimationSession::ShowResult(const char* title, const std::string& text) {
    SetText(m_title, title);
    SetText(m_text, text.c_str());
    Show(m_window, false); // shown again, over the windows shown since (the list the run's end brought back)
    Show(m_window, true);
    Show(m_progress, false);
    Show(m_cancel, false);
    Show(m_ok, true);
}

// The progress window's title, line and bar for where the export is.
void AnimationSession::ShowProgress() {
    if (!Active()) return;
    SetText(m_title, "Saving the animation");
    char text[160];
    if (m_plan.CurrentPass() == AnimationExport::Pass::Palette)
        std::snprintf(text, sizeof text, "%s: choosing its colours", m_played.mission.c_str());
    else
        std::snprintf(text, sizeof text, "%s: frame %d of about %d", m_played.mission.c_str(), m_plan.FramesTaken() + 1,
                      m_plan.FrameCount());
    SetText(m_text, text);
    if (m_progress) {
        m_progress->SetRange(0, kProgressRange);
        m_progress->SetStep(0);
        m_progress->SetPos(static_cast<int>(m_plan.Progress() * kProgressRange));
        m_progress->Step();
    }
}

void AnimationSession::DrawStrip() {
    const ScreenRect picture = PictureRect();
    if (picture.y1 <= picture.y0) return;
    const float x0 = picture.x0, y0 = picture.y0, cw = picture.x1 - picture.x0, ch = picture.y1 - picture.y0;
    const float unit = ch / 480;
    g_renderer->DrawRect(ScreenRect{x0, y0 + ch - kAnimationStripHeight * unit, x0 + cw, y0 + ch},
                         Color{0x12 / 255.0f, 0x17 / 255.0f, 0x1E / 255.0f, 1});
    // In the caption font, the mission's name cut short (and "..." added) when the line would leave the strip.
    char text[192];
    const std::string clock = ClockText(std::max(m_host.ClockSeconds(), 0));
    const std::string& mission = m_played.mission;
    const float room = cw - 24 * unit;
    size_t kept = mission.size();
    float width = 0, height = 0;
    for (;;) {
        std::snprintf(text, sizeof text, "%.*s%s   %s   %s", static_cast<int>(kept), mission.c_str(),
                      kept < mission.size() ? "..." : "", clock.c_str(), m_strip.c_str());
        g_renderer->MeasureText(text, -1, width, height, kCaptionFont);
        if (width <= room || kept == 0) break;
        --kept;
    }
    // Centred in the strip: the caption font follows the window's size, the strip the picture's.
    const float strip = kAnimationStripHeight * unit;
    g_renderer->DrawText(x0 + 12 * unit, y0 + ch - strip + std::max(0.0f, (strip - height) / 2), text,
                         Color{0.95f, 0.96f, 0.97f, 1}, kCaptionFont);
}

bool AnimationSession::DrawFrame() {
    if (!Active()) return false;
    Renderer& r = *g_renderer;
    int w = 0, h = 0;
    r.GetResolution(w, h);
    if (m_playing && !m_frameDrawn && !m_runOver && w > 0 && h > 0) {
        // The picture is drawn at the screen's size, so the scene, its glow and the strip's type are drawn as
        // on the screen; the middle 4:3 of it becomes the frame.
        if (!m_target || m_targetWidth != w || m_targetHeight != h) {
            if (m_target) r.ReleaseTexture(m_target);
            m_target = r.CreateTexture(w, h, false, 3, 1, nullptr);
            m_targetWidth = w, m_targetHeight = h;
        }
        std::string error;
        bool taken = false;
        if (m_target) {
            const RenderTargetRef screen = r.GetRenderTarget();
            r.SetRenderTarget(RenderTargetRef{RenderTargetTexture, m_target});
            r.Clear(ClearColor | ClearDepth | ClearStencil);
            const ViewRecord* camera = m_host.RunView();
            // The scene's own clock is the run's, so that what moves with time moves as the run does (the
            // win's burst too, drawn on after the run has stopped).
            g_renderConfig->DrawScene(OverlayClock(), camera);
            m_host.DrawRunOverlay(camera);
            if (camera) m_clickRings.Draw(r, *camera, OverlayClock());
            r.Begin2D();
            DrawStrip();
            r.End2D();
            const bool read = ReadScreenPicture(r, m_shot);
            r.SetRenderTarget(screen);
            if (read) {
                ScaleRegion(m_shot, CropFor(m_shot.width, m_shot.height), m_plan.Width(), m_plan.Height(), m_frame);
                taken = m_plan.Take(m_frame.data(), OverlayClock(), error);
            } else {
                error = "The picture could not be read back from the graphics card";
            }
        } else {
            error = "There is no room on the graphics card for the animation's picture";
        }
        if (!taken) {
            Finish(error.empty() ? "The animation could not be drawn" : error, false);
        } else {
            m_frameDrawn = m_pictureTaken = true;
            // Once the last car is in, the run stands still while the win is celebrated: the frames go on by
            // the animation's step through the celebration, so the last frame (held) shows the win.
            if (m_host.Celebrating()) {
                m_afterWinMs += m_plan.StepMs();
                m_frameDrawn = false;
            }
            // The run is over when the factory stops: the last car's celebration drawn, the time, or too long.
            const float now = static_cast<float>(m_clock.GameTime());
            m_runOver = !m_host.RunWorking() || m_afterWinMs > m_host.CelebrationMs() || now >= kAnimationLongestRunMs ||
                        (m_host.RunMode() == GameModeNormal && now > static_cast<float>(m_host.RunTimeLimit() + 5) * 1000.0f);
            if (m_runOver) m_playing = false;
        }
    }
    // The screen: the frame being drawn, dimmed, under the progress window.
    r.Clear(ClearColor | ClearDepth | ClearStencil);
    r.Begin2D();
    float vw = 0, vh = 0;
    r.GetVirtualSize(vw, vh);
    if (m_target && m_pictureTaken && w > 0 && h > 0) {
        r.DrawTexturedRect(ScreenRect{0, 0, vw, vh}, m_target, Color{1, 1, 1, 1});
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
