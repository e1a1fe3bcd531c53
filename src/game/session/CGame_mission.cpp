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
std::string CGame::MapPathOf(int row, std::string& name, bool& official) const {
    const char* type = m_lists.Normal() && row >= 0 ? m_lists.Normal()->GetItemText(row, 2) : nullptr;
    const char* text = m_lists.Normal() && row >= 0 ? m_lists.Normal()->GetItemText(row, 1) : nullptr;
    name = text ? text : "";
    official = type && std::string(type) == "Official";
    return std::string(official ? kOfficialMapFolder : kCustomMapFolder) + "\\" + name + ".fct";
}

bool CGame::OpenMission(int row) {
    if (row == -1) return false;
    m_play.Timing().StopWatching();
    SetGameSpeed(1); // every mission starts at 1x, whatever the last one ran at
    m_row = row;
    std::string name;
    const std::string path = MapPathOf(row, name, m_official);
    if (!m_loader.Open(path)) return false;
    StopBackdrop();
    m_play.SetGoal(m_loader.TimeLimit(), m_loader.CarTarget());

    m_camera->Reset();
    m_camera->SetEye({0, 400, std::tan(40 * 3.14159265f / 180) * 400 * 0.70710677f});
    m_camera->SetTarget({0, 0, 0});
    m_windows.ShowLoading(name, m_loader.RecordCount());
    m_state = GameLoading;
    g_engine->Print("Loading mission: %s...\n", name.c_str());
    return true;
}

void CGame::LoadingStep() {
    switch (m_loader.LoadStep(m_play)) {
    case MissionLoader::Step::Began:
        m_turnLook.Forget(); // the map's entities may sit where the last one's were
        ResetMissionCounters();
        if (g_sound->IsSoundEnabled()) m_sound.LoadEffects();
        break;
    case MissionLoader::Step::Record:
        break;
    case MissionLoader::Step::Failed:
        return FailLoading();
    case MissionLoader::Step::Finished:
        FinishLoading();
        break;
    }
    m_windows.StepLoading();
}

void CGame::ResetMissionCounters() {
    m_play.ResetCounters();
    m_losses.Clear();
    m_lossCrosses.Clear();
    // A card of the last run goes with it, and nothing it left waiting comes in the next.
    m_help.ClearQueue();
    m_help.Rules().DropLosses();
    m_celebrationEnd = 0;
    m_windows.HideBonus();
    m_pointer.Clear();
    m_scroll.Clear();
}

void CGame::ClearFactory(bool newFloor) {
    m_play.Clear(newFloor);
    m_turnLook.Forget(); // the next map's entities may sit where these were
    ResetMissionCounters();
}

void CGame::FailLoading() {
    m_turnLook.Forget();
    m_play.SetPurpose(RunPurpose::Play);
    m_windows.Show(SessionWindows::Load, false);
    m_windows.Show(SessionWindows::Menu, true);
    m_state = GamePaused;
}

void CGame::FrameMap(const std::list<MapEntity>& entities) {
    if (m_camera) MapFraming(*m_camera, entities).Frame();
}

void CGame::FrameMapIn(const ViewRegion& region, const std::list<MapEntity>& entities) {
    if (m_camera) MapFraming(*m_camera, entities).FrameIn(region);
}

void CGame::ShowGameWindow() {
    m_windows.ShowTopBar(PlaysBack(m_play.Purpose()));
    ShowGameSpeed();
}

void CGame::FinishLoading() {
    FrameMap(m_play.Entities());
    StartMission(false);
    m_state = GameWorking;
    m_windows.Hide({SessionWindows::Load, SessionWindows::Start, SessionWindows::Win, SessionWindows::Lose,
                    SessionWindows::Survival, SessionWindows::Edit, SessionWindows::Menu});
    ShowGameWindow();
    if (m_play.Mode() == GameModeNormal) m_windows.ShowGoal(m_play.TimeLimit(), m_play.CarTarget());
    else if (m_play.Mode() == GameModeSurvival) m_windows.HideGoal();
    ShowClock();
    ShowCars();
    m_sound.StartMusic();
    m_help.ClearQueue(); // the loading frames were no hold: the mode's card comes at once
    if (m_play.Mode() == GameModeNormal) ShowHelp(kHelpNormalPanel);
    if (m_play.Mode() == GameModeSurvival) ShowHelp(kHelpSurvivalPanel);
    const std::string mission = MissionName();
    const auto par = m_lists.Pars().find(mission);
    m_help.Rules().MissionOpened(mission, par == m_lists.Pars().end() ? nullptr : &par->second);
    m_lastTimeStamp = g_engine->GetTime();
    if (PacedByFrames(m_play.Purpose())) m_export.OnRunLoaded();
}

bool CGame::StartMission(bool editorTest) {
    if (editorTest) {
        const char* time = m_windows.TimeBoxText();
        const char* cars = m_windows.CarBoxText();
        int timeLimit = 0;
        TimeLimitSeconds(ParseFloat(time), timeLimit); // a text too long for a float leaves 0: refused
        m_play.SetGoal(timeLimit, ParseInt(cars));
        ResetMissionCounters();
        if (m_play.TimeLimit() == 0 || m_play.CarTarget() == 0) return false;
        m_windows.ShowGoal(m_play.TimeLimit(), m_play.CarTarget());
        ShowClock();
        ShowCars();
        if (g_sound->IsSoundEnabled()) m_sound.LoadEffects();
        m_sound.StartMusic();
        m_windows.SetMissionName("Editor Test");
        SetGameSpeed(1);
    }
    if (!m_play.BuildLine()) return false;
    m_turntables = m_turnLook.DressMerges(m_play.Entities(), m_play.Line());
    m_state = GameWorking;
    // What this run is for: the one place the kind of run is decided.
    BeginRun(editorTest                   ? RunPurpose::EditorTest
             : m_export.Active()          ? RunPurpose::Export
             : m_play.Timing().Watching() ? RunPurpose::Replay
                                          : RunPurpose::Play);
    if (editorTest) g_engine->Print("Start mission: Editor Test\n");
    else g_engine->Print("Start mission: %s\n", MissionName().c_str());
    return true;
}

void CGame::DestroyItems() { m_play.DestroyItems(); }

void CGame::DestroyEntities() {
    m_play.DestroyEntities();
    m_turnLook.Forget(); // the next map's entities may sit where these were
}

void CGame::BeginRun(RunPurpose purpose) {
    m_hint.Clear();
    m_turnLook.Clear();
    // A new factory each run: unless a best run or a set seed gives it, the seed comes from the clock, and the
    // replay keeps it.
    const uint32_t fresh = m_play.Timing().NeedsFreshSeed() ? static_cast<uint32_t>(g_system ? g_system->GetCounter() : 0) ^
                                                                  static_cast<uint32_t>(g_engine->GetTime() * 1000)
                                                            : 0;
    GameSeed(m_play.Begin(purpose, HasMission(purpose) ? MissionName() : std::string(), fresh));
    m_play.Timing().Recording().mapHash = m_loader.Checksum();
    m_play.Timing().Recording().autoplay = m_autoplay;
}

bool CGame::WatchReplay(int row) {
    if (WatchBestRun(row)) return true;
    m_play.SetMode(GameModeNone); // still in the menus: their backdrop goes on
    return false;
}

bool CGame::ReadBestRun(int row, Replay& replay, std::string& name, std::string* why) {
    if (row < 0 || !m_lists.Normal()) return false;
    g_fileSystem->Rescan(); // a best run kept since the last listing is seen (the lists stay as they are)
    bool official = false;
    const std::string mapPath = MapPathOf(row, name, official);
    const std::string path = ReplayPath(name, m_play.Mode());
    std::string text;
    const CappedRead read = ReadCappedFile(*g_fileSystem, path.c_str(), kMaxReplayBytes, text);
    if (read == CappedRead::Missing) {
        g_engine->Print("No best run of %s yet\n", name.c_str());
        if (why) *why = "No best run of " + name + " yet: win it first.";
        return false;
    }
    std::string error = read == CappedRead::TooLarge ? "too large" : "";
    if (error.empty() && ParseReplay(text, replay, error) && (replay.mission != name || replay.mode != m_play.Mode()))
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

void CGame::PlayBack(const Replay& replay) { m_play.Timing().PlayBack(replay); }

void CGame::EndAutoplay() {
    if (!m_autoplay) return;
    m_autoplay = false;
    g_engine->Print("Autoplay off: it plays one run\n");
}

void CGame::SetAutoplay(bool on) {
    m_autoplay = on;
    if (on) m_play.Timing().Recording().autoplay = true;
}

void CGame::OnCarBuilt() {
    if (!IsSeen(ActiveRun().Purpose())) { // the menus' run: its cars built, another mission follows
        m_backdrop.OnCarBuilt();
        return;
    }
    m_play.CountCar();
    ShowCars();
    if (m_play.Mode() == GameModeNormal) {
        g_engine->Print("Build a new car. Count: %.2d/%.2d\n", m_play.CarsBuilt(), m_play.CarTarget());
        if (m_play.CarsBuilt() >= m_play.CarTarget()) {
            ShowParResult(m_outcome.NormalWon(EndedNow(), m_play.Timing().Recording(), *g_fileSystem));
            m_sound.StopMusic();
            Celebrate();
        }
    } else if (m_play.Mode() == GameModeSurvival) {
        AddTime(kSurvivalBonus);
        ShowClock();
        m_windows.FlashBonus(kSurvivalBonus, g_engine->GetTime() + kBonusFlashMs);
        g_engine->Print("Build a new car. Count: %.2d\n", m_play.CarsBuilt());
    }
}

void CGame::TimeOver() {
    m_state = GamePaused;
    m_sound.StopMusic();
    g_engine->Print("Time over\n");
    const TimeOverResult result = m_outcome.TimeOver(EndedNow(), m_play.Timing().Recording(), m_losses, *g_fileSystem);
    if (result.won) {
        ShowParResult(result.win);
        m_state = GameWorking; // the celebration runs; the Win window ends it
        Celebrate();
    } else {
        m_sound.PlayLose();
        m_windows.SetLoseLine(result.lost);
        g_engine->Print("%s\n", result.lost.c_str());
        m_windows.Show(SessionWindows::Lose, true);
    }
}

void CGame::Celebrate() {
    const Matrix4 identity;
    for (CNode* node : m_play.Line().nodes)
        if (node->kind == KindEnd && node->model)
            node->model->PlayEmitter("burst", true, node->worldMatrix ? *node->worldMatrix : identity);
    m_sound.PlayWin();
    m_celebrationEnd = g_engine->GetTime() + kCelebrationMs;
}

void CGame::StopMission() {
    m_help.Rules().Drop();
    m_help.ClearQueue();
    EndAutoplay();
    m_sound.ReleaseAll();
    m_celebrationEnd = 0;
    m_windows.HideBonus();
    DestroyItems();
    ClearNodeAndItemEvents();
    m_play.Line().Clear();
    const RunPurpose ended = m_play.Purpose();
    m_play.SetPurpose(RunPurpose::Play); // until the next run says what it is for
    if (ReturnsToEditor(ended)) {
        m_turnLook.Undress(m_play.Entities()); // the editor shows the turn points as they were placed
        m_windows.Hide({SessionWindows::Load, SessionWindows::Start, SessionWindows::Win, SessionWindows::Lose,
                        SessionWindows::Survival, SessionWindows::Menu, SessionWindows::Game});
        m_windows.ShowEditorKeepingItsBoxes();
        m_state = GameEditing;
        m_play.SetMode(GameModeNone);
        g_engine->Print("Stop mission: Editor Test\n");
        return;
    }
    g_sceneManager->DestroyTerrain();
    DestroyEntities();
    m_windows.Show(SessionWindows::Start, m_play.Mode() == GameModeNormal);
    m_windows.Show(SessionWindows::Survival, m_play.Mode() == GameModeSurvival);
    m_windows.Hide({SessionWindows::Load, SessionWindows::Win, SessionWindows::Lose, SessionWindows::Edit, SessionWindows::Menu,
                    SessionWindows::Game});
    m_state = GamePaused;
    m_play.SetMode(GameModeNone);
    m_play.Timing().StopWatching();
    g_engine->Print("Stop mission: %s\n", MissionName().c_str());
}

void CGame::RestartMission() {
    EndAutoplay();
    m_play.ClearParts();
    ResetMissionCounters();
    m_windows.Hide({SessionWindows::Load, SessionWindows::Start, SessionWindows::Win, SessionWindows::Lose,
                    SessionWindows::Survival, SessionWindows::Edit, SessionWindows::Menu});
    ShowGameWindow();
    ShowClock();
    ShowCars();
    if (m_play.Mode() == GameModeSurvival) m_windows.HideGoal();
    for (int i = 0; i < m_play.Line().startCount; ++i)
        m_play.Line().startNodes[i]->ResetEmission();
    m_lastTimeStamp = g_engine->GetTime();
    m_sound.StartMusic();
    m_state = GameWorking;
    SetGameSpeed(1);
    BeginRun(m_play.Purpose()); // the same kind of run again
    g_engine->Print("Restart mission : %s\n", MissionName().c_str());
}

void CGame::NextMission() {
    if (ReturnsToEditor(m_play.Purpose()) || !m_lists.Normal() || m_row + 1 >= m_lists.Normal()->GetItemCount()) return;
    const int mode = m_play.Mode();
    if (mode == GameModeSurvival && m_row + 1 >= m_records.progress) return;
    if (mode != GameModeNormal && mode != GameModeSurvival) return;
    StopMission();
    m_play.SetMode(mode);
    OpenMission(m_row + 1);
}

// --- The menus' backdrop ----------------------------------------------------------------------------------------

bool CGame::IsBackdropLive() { return m_backdrop.Live(m_state == GamePaused && m_play.Mode() == GameModeNone); }

FactoryRun& CGame::ActiveRun() { return m_backdrop.Running() ? m_backdrop.Run() : m_play; }

void CGame::UpdateBackdrop(float time) {
    // Another mission than the last one, drawn from the clock and the last run's seed.
    const uint32_t pick = static_cast<uint32_t>(g_system ? g_system->GetCounter() : 0) ^ m_play.Timing().Seed();
    m_backdrop.Update(time, m_state == GamePaused && m_play.Mode() == GameModeNone, m_camera, pick, m_turnLook,
                      [this](const std::list<MapEntity>& entities) { FrameMap(entities); });
}

void CGame::StopBackdrop() { m_backdrop.Stop(m_camera); }

} // namespace th
