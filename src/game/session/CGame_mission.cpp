// The game session's missions: opening a map, loading it one record a frame, starting the line, the end of
// a mission (win, loss, records), stopping, restarting and going on to the next one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/Crc32.h"
#include "core/IEngine.h"
#include "core/ISystem.h"
#include "core/math/MathLib.h"
#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"
#include "game/editor/IGameEdit.h"
#include "game/maps/MissionCode.h"
#include "game/objects/CCameraView.h"
#include "game/objects/GameRandom.h"
#include "game/objects/Grid.h"
#include "game/session/CGame.h"
#include "game/session/run/MissionLoader.h"
#include "scene/Model.h"
#include "scene/Physics.h"
#include "scene/SceneManager.h"
#include "sound/ISound.h"
#include "ui/Widgets.h"

namespace th {

namespace {} // namespace

// A row's mission: its name, whether it is official, and its map file.
bool CGame::OpenMission(int row) {
    if (row == -1) return false;
    m_parts.play.Timing().StopWatching();
    SetGameSpeed(1); // every mission starts at 1x, whatever the last one ran at
    m_row = row;
    std::string name;
    const std::string path = m_parts.lists.MapPathOf(row, name, m_official);
    if (!m_parts.loader.Open(path)) return false;
    StopBackdrop();
    m_parts.play.SetGoal(m_parts.loader.TimeLimit(), m_parts.loader.CarTarget());

    m_camera->Reset();
    m_camera->SetEye({0, 400, std::tan(40 * 3.14159265f / 180) * 400 * 0.70710677f});
    m_camera->SetTarget({0, 0, 0});
    m_parts.windows.ShowLoading(name, m_parts.loader.RecordCount());
    m_state = GameLoading;
    g_engine->Print("Loading mission: %s...\n", name.c_str());
    return true;
}

// A frame of loading reads records for kLoadingFrameMs of processor time (at least one), so that a large map
// is in within a few frames while the bar still moves; without a clock to measure by, one record a frame.
void CGame::LoadingStep() {
    const double frequency = g_system ? g_system->GetFrequency() : 0;
    const double start = frequency > 0 ? g_system->GetCounter() : 0;
    for (;;) {
        switch (m_parts.loader.LoadStep(m_parts.play)) {
        case MissionLoader::Step::Began:
            m_parts.turnLook.Forget(); // the map's entities may sit where the last one's were
            ResetMissionCounters();
            if (g_sound->IsSoundEnabled()) m_parts.sound.LoadEffects();
            m_parts.windows.StepLoading();
            return; // the floor is laid in a frame of its own
        case MissionLoader::Step::Record:
            m_parts.windows.StepLoading();
            if (frequency <= 0 || (g_system->GetCounter() - start) * 1000.0 / frequency >= kLoadingFrameMs) return;
            break;
        case MissionLoader::Step::Failed:
            return FailLoading();
        case MissionLoader::Step::Finished:
            FinishLoading();
            m_parts.windows.StepLoading();
            return;
        }
    }
}

void CGame::ResetMissionCounters() {
    m_parts.play.ResetCounters();
    m_parts.losses.Clear();
    m_parts.lossCrosses.Clear();
    // A card of the last run goes with it, and nothing it left waiting comes in the next.
    m_parts.help.ClearQueue();
    m_parts.help.Rules().DropLosses();
    m_celebrationEnd = 0;
    m_parts.windows.HideBonus();
    m_parts.pointer.Clear();
    m_parts.scroll.Clear();
}

void CGame::ClearFactory(bool newFloor) {
    m_parts.play.Clear(newFloor);
    m_parts.turnLook.Forget(); // the next map's entities may sit where these were
    ResetMissionCounters();
}

void CGame::FailLoading() {
    m_parts.turnLook.Forget();
    m_parts.play.SetPurpose(RunPurpose::Play);
    m_parts.windows.Show(SessionWindows::Load, false);
    m_parts.windows.Show(SessionWindows::Menu, true);
    m_state = GamePaused;
}

void CGame::FrameMap(const std::list<MapEntity>& entities) {
    if (m_camera) MapFraming(*m_camera, entities).Frame();
}

void CGame::FrameMapIn(const ViewRegion& region, const std::list<MapEntity>& entities) {
    if (m_camera) MapFraming(*m_camera, entities).FrameIn(region);
}

void CGame::ShowGameWindow() {
    m_parts.windows.ShowTopBar(PlaysBack(m_parts.play.Purpose()));
    ShowGameSpeed();
}

void CGame::FinishLoading() {
    FrameMap(m_parts.play.Entities());
    StartMission(false);
    m_state = GameWorking;
    m_parts.windows.Hide({SessionWindows::Load, SessionWindows::Start, SessionWindows::Win, SessionWindows::Lose,
                          SessionWindows::Survival, SessionWindows::Edit, SessionWindows::Menu});
    ShowGameWindow();
    if (m_parts.play.Mode() == GameModeNormal) m_parts.windows.ShowGoal(m_parts.play.TimeLimit(), m_parts.play.CarTarget());
    else if (m_parts.play.Mode() == GameModeSurvival) m_parts.windows.HideGoal();
    ShowClock();
    ShowCars();
    m_parts.sound.StartMusic();
    m_parts.help.ClearQueue(); // the loading frames were no hold: the mode's card comes at once
    if (m_parts.play.Mode() == GameModeNormal) ShowHelp(kHelpNormalPanel);
    if (m_parts.play.Mode() == GameModeSurvival) ShowHelp(kHelpSurvivalPanel);
    const std::string mission = m_parts.windows.MissionName();
    const auto par = m_parts.lists.Pars().find(mission);
    m_parts.help.Rules().MissionOpened(mission, par == m_parts.lists.Pars().end() ? nullptr : &par->second);
    m_lastTimeStamp = g_engine->GetTime();
    if (PacedByFrames(m_parts.play.Purpose())) m_parts.animation.OnRunLoaded();
}

bool CGame::StartMission(bool editorTest) {
    if (editorTest) {
        const char* time = m_parts.windows.TimeBoxText();
        const char* cars = m_parts.windows.CarBoxText();
        int timeLimit = 0;
        TimeLimitSeconds(ParseFloat(time), timeLimit); // a text too long for a float leaves 0: refused
        m_parts.play.SetGoal(timeLimit, ParseInt(cars));
        ResetMissionCounters();
        if (m_parts.play.TimeLimit() == 0 || m_parts.play.CarTarget() == 0) return false;
        m_parts.windows.ShowGoal(m_parts.play.TimeLimit(), m_parts.play.CarTarget());
        ShowClock();
        ShowCars();
        if (g_sound->IsSoundEnabled()) m_parts.sound.LoadEffects();
        m_parts.sound.StartMusic();
        m_parts.windows.SetMissionName("Editor Test");
        SetGameSpeed(1);
    }
    if (!m_parts.play.BuildLine()) return false;
    m_turntables = m_parts.turnLook.DressMerges(m_parts.play.Entities(), m_parts.play.Line());
    m_state = GameWorking;
    // What this run is for: the one place the kind of run is decided.
    BeginRun(editorTest                         ? RunPurpose::EditorTest
             : m_parts.animation.Active()       ? RunPurpose::Export
             : m_parts.play.Timing().Watching() ? RunPurpose::Replay
                                                : RunPurpose::Play);
    if (editorTest) g_engine->Print("Start mission: Editor Test\n");
    else g_engine->Print("Start mission: %s\n", m_parts.windows.MissionName().c_str());
    return true;
}

void CGame::DestroyEntities() {
    m_parts.play.DestroyEntities();
    m_parts.turnLook.Forget(); // the next map's entities may sit where these were
}

void CGame::BeginRun(RunPurpose purpose) {
    m_parts.hint.Clear();
    m_parts.turnLook.Clear();
    // A new factory each run: unless a best run or a set seed gives it, the seed comes from the clock, and the
    // replay keeps it.
    const uint32_t fresh = m_parts.play.Timing().NeedsFreshSeed() ? static_cast<uint32_t>(g_system ? g_system->GetCounter() : 0) ^
                                                                        static_cast<uint32_t>(g_engine->GetTime() * 1000)
                                                                  : 0;
    GameSeed(m_parts.play.Begin(purpose, HasMission(purpose) ? m_parts.windows.MissionName() : std::string(), fresh));
    m_parts.play.Timing().Recording().mapHash = m_parts.loader.Checksum();
    m_parts.play.Timing().Recording().autoplay = m_autoplay;
}

bool CGame::WatchReplay(int row) {
    if (WatchBestRun(row)) return true;
    m_parts.play.SetMode(GameModeNone); // still in the menus: their backdrop goes on
    return false;
}

bool CGame::ReadBestRun(int row, Replay& replay, std::string& name, std::string* why) {
    if (row < 0 || !m_parts.lists.Normal()) return false;
    g_fileSystem->Rescan(); // a best run kept since the last listing is seen (the lists stay as they are)
    bool official = false;
    const std::string mapPath = m_parts.lists.MapPathOf(row, name, official);
    const std::string path = ReplayPath(name, m_parts.play.Mode());
    std::string text;
    const CappedRead read = ReadCappedFile(*g_fileSystem, path.c_str(), kMaxReplayBytes, text);
    if (read == CappedRead::Missing) {
        g_engine->Print("No best run of %s yet\n", name.c_str());
        if (why) *why = "No best run of " + name + " yet: win it first.";
        return false;
    }
    std::string error = read == CappedRead::TooLarge ? "too large" : "";
    if (error.empty() && ParseReplay(text, replay, error) && (replay.mission != name || replay.mode != m_parts.play.Mode()))
        error = "made for another mission";
    else if (error.empty() && replay.mapHash != MissionLoader::ChecksumOf(mapPath))
        error = "made on another version of this mission's map";
    if (!error.empty()) {
        g_engine->Warning("Replay refused: %s: %s\n", path.c_str(), error.c_str());
        if (why) *why = "The best run of " + name + " cannot be played back: " + error + ".";
        return false;
    }
    return true;
}

bool CGame::WatchBestRun(int row) {
    Replay replay;
    std::string name;
    if (!ReadBestRun(row, replay, name) || !OpenMission(row)) return false;
    PlayBack(replay);
    g_engine->Print("Watching the best run of %s\n", name.c_str());
    return true;
}

void CGame::PlayBack(const Replay& replay) { m_parts.play.Timing().PlayBack(replay); }

void CGame::EndAutoplay() {
    if (!m_autoplay) return;
    m_autoplay = false;
    g_engine->Print("Autoplay off: it plays one run\n");
}

void CGame::SetAutoplay(bool on) {
    m_autoplay = on;
    if (on) m_parts.play.Timing().Recording().autoplay = true;
}

void CGame::OnCarBuilt() {
    if (!IsSeen(ActiveRun().Purpose())) { // the menus' run: its cars built, another mission follows
        m_parts.backdrop.OnCarBuilt();
        return;
    }
    m_parts.play.CountCar();
    ShowCars();
    if (m_parts.play.Mode() == GameModeNormal) {
        g_engine->Print("Build a new car. Count: %.2d/%.2d\n", m_parts.play.CarsBuilt(), m_parts.play.CarTarget());
        if (m_parts.play.CarsBuilt() >= m_parts.play.CarTarget()) {
            ShowParResult(m_parts.outcome.NormalWon(EndedNow(), m_parts.play.Timing().Recording(), *g_fileSystem));
            m_parts.sound.StopMusic();
            Celebrate();
        }
    } else if (m_parts.play.Mode() == GameModeSurvival) {
        AddTime(kSurvivalBonus);
        ShowClock();
        m_parts.windows.FlashBonus(kSurvivalBonus, g_engine->GetTime() + kBonusFlashMs);
        g_engine->Print("Build a new car. Count: %.2d\n", m_parts.play.CarsBuilt());
    }
}

void CGame::TimeOver() {
    m_state = GamePaused;
    m_parts.sound.StopMusic();
    g_engine->Print("Time over\n");
    const TimeOverResult result =
        m_parts.outcome.TimeOver(EndedNow(), m_parts.play.Timing().Recording(), m_parts.losses, *g_fileSystem);
    if (result.won) {
        ShowParResult(result.win);
        m_state = GameWorking; // the celebration runs; the Win window ends it
        Celebrate();
    } else {
        m_parts.sound.PlayLose();
        m_parts.windows.SetLoseLine(result.lost);
        g_engine->Print("%s\n", result.lost.c_str());
        m_parts.windows.Show(SessionWindows::Lose, true);
    }
}

void CGame::Celebrate() {
    const Matrix4 identity;
    for (CNode* node : m_parts.play.Line().nodes)
        if (node->kind == KindEnd && node->model)
            node->model->PlayEmitter("burst", true, node->worldMatrix ? *node->worldMatrix : identity);
    m_parts.sound.PlayWin();
    m_celebrationEnd = g_engine->GetTime() + kCelebrationMs;
}

void CGame::StopMission() {
    m_parts.help.Rules().Drop();
    m_parts.help.ClearQueue();
    EndAutoplay();
    m_parts.sound.ReleaseAll();
    m_celebrationEnd = 0;
    m_parts.windows.HideBonus();
    m_parts.play.DestroyItems();
    ClearNodeAndItemEvents();
    m_parts.play.Line().Clear();
    const RunPurpose ended = m_parts.play.Purpose();
    m_parts.play.SetPurpose(RunPurpose::Play); // until the next run says what it is for
    if (ReturnsToEditor(ended)) {
        m_parts.turnLook.Undress(m_parts.play.Entities()); // the editor shows the turn points as they were placed
        m_parts.windows.Hide({SessionWindows::Load, SessionWindows::Start, SessionWindows::Win, SessionWindows::Lose,
                              SessionWindows::Survival, SessionWindows::Menu, SessionWindows::Game});
        m_parts.windows.ShowEditorKeepingItsBoxes();
        m_state = GameEditing;
        m_parts.play.SetMode(GameModeNone);
        g_engine->Print("Stop mission: Editor Test\n");
        return;
    }
    g_sceneManager->DestroyTerrain();
    DestroyEntities();
    m_parts.windows.Show(SessionWindows::Start, m_parts.play.Mode() == GameModeNormal);
    m_parts.windows.Show(SessionWindows::Survival, m_parts.play.Mode() == GameModeSurvival);
    m_parts.windows.Hide({SessionWindows::Load, SessionWindows::Win, SessionWindows::Lose, SessionWindows::Edit,
                          SessionWindows::Menu, SessionWindows::Game});
    m_state = GamePaused;
    m_parts.play.SetMode(GameModeNone);
    m_parts.play.Timing().StopWatching();
    g_engine->Print("Stop mission: %s\n", m_parts.windows.MissionName().c_str());
}

void CGame::RestartMission() {
    EndAutoplay();
    m_parts.play.ClearParts();
    ResetMissionCounters();
    m_parts.windows.Hide({SessionWindows::Load, SessionWindows::Start, SessionWindows::Win, SessionWindows::Lose,
                          SessionWindows::Survival, SessionWindows::Edit, SessionWindows::Menu});
    ShowGameWindow();
    ShowClock();
    ShowCars();
    if (m_parts.play.Mode() == GameModeSurvival) m_parts.windows.HideGoal();
    for (int i = 0; i < m_parts.play.Line().startCount; ++i)
        m_parts.play.Line().startNodes[i]->ResetEmission();
    m_lastTimeStamp = g_engine->GetTime();
    m_parts.sound.StartMusic();
    m_state = GameWorking;
    SetGameSpeed(1);
    BeginRun(m_parts.play.Purpose()); // the same kind of run again
    g_engine->Print("Restart mission : %s\n", m_parts.windows.MissionName().c_str());
}

void CGame::NextMission() {
    if (ReturnsToEditor(m_parts.play.Purpose()) || !m_parts.lists.Normal() || m_row + 1 >= m_parts.lists.Normal()->GetItemCount())
        return;
    const int mode = m_parts.play.Mode();
    if (mode == GameModeSurvival && m_row + 1 >= m_parts.records.progress) return;
    if (mode != GameModeNormal && mode != GameModeSurvival) return;
    StopMission();
    m_parts.play.SetMode(mode);
    OpenMission(m_row + 1);
}

// --- The menus' backdrop ----------------------------------------------------------------------------------------

bool CGame::IsBackdropLive() { return m_parts.backdrop.Live(m_state == GamePaused && m_parts.play.Mode() == GameModeNone); }

FactoryRun& CGame::ActiveRun() { return m_parts.backdrop.Running() ? m_parts.backdrop.Run() : m_parts.play; }

void CGame::UpdateBackdrop(float time) {
    // Another mission than the last one, drawn from the clock and the last run's seed when one is to start.
    // (The framing below is a lambda of one pointer: std::function keeps it without allocating.)
    const uint32_t pick = !m_parts.backdrop.Wanted()
                              ? 0
                              : static_cast<uint32_t>(g_system ? g_system->GetCounter() : 0) ^ m_parts.play.Timing().Seed();
    m_parts.backdrop.Update(time, m_state == GamePaused && m_parts.play.Mode() == GameModeNone, m_camera, pick, m_parts.turnLook,
                            [this](const std::list<MapEntity>& entities) { FrameMap(entities); });
}

void CGame::StopBackdrop() { m_parts.backdrop.Stop(m_camera); }

} // namespace th
