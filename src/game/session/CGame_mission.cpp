// The game session's missions: opening a map, loading it one record a frame, starting the line, the end of
// a mission (win, loss, records), stopping, restarting and going on to the next one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/Crc32.h"
#include "core/IEngine.h"
#include "core/math/MathLib.h"
#include "core/ISystem.h"
#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"
#include "game/objects/GameRandom.h"
#include "game/maps/MissionCode.h"
#include "game/objects/Grid.h"
#include "game/session/CGame.h"
#include "game/editor/IGameEdit.h"
#include "game/session/run/MissionLoader.h"
#include "scene/Model.h"
#include "scene/Physics.h"
#include "scene/SceneManager.h"
#include "sound/ISound.h"
#include "ui/Widgets.h"

namespace th {

namespace {

constexpr const char* kTickPath = ".\\Sound\\Tick.wav";
constexpr const char* kWinPath = ".\\Sound\\Win.wav";
constexpr const char* kLosePath = ".\\Sound\\Lose.wav";
constexpr const char* kEffectPaths[] = {".\\Sound\\Assembly.wav", ".\\Sound\\Body.wav", ".\\Sound\\Color.wav",
                                        ".\\Sound\\End.wav", ".\\Sound\\Engine.wav", kTickPath, kWinPath, kLosePath};
constexpr const char* kMusicPath = ".\\Sound\\BGM.wav";
constexpr const char* kMenuMusicPath = ".\\Sound\\Menu.wav";

} // namespace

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
    Show(m_load, true);
    if (m_progress) {
        m_progress->SetRange(0, m_loader.RecordCount());
        m_progress->SetPos(0);
        m_progress->SetStep(1);
    }
    SetText(m_mapInfoText, name.c_str());
    m_state = GameLoading;
    g_engine->Print("Loading mission: %s...\n", name.c_str());
    return true;
}

void CGame::LoadingStep() {
    switch (m_loader.LoadStep(m_play)) {
    case MissionLoader::Step::Began:
        m_turnLook.Forget(); // the map's entities may sit where the last one's were
        ResetMissionCounters();
        if (g_sound->IsSoundEnabled()) LoadEffects();
        break;
    case MissionLoader::Step::Record:
        break;
    case MissionLoader::Step::Failed:
        return FailLoading();
    case MissionLoader::Step::Finished:
        FinishLoading();
        break;
    }
    if (m_progress) m_progress->Step();
}

void CGame::ResetMissionCounters() {
    m_play.ResetCounters();
    m_losses.Clear();
    m_lossCrosses.Clear();
    // A card of the last run goes with it, and nothing it left waiting comes in the next.
    m_cards.Clear();
    m_ruleCards.DropLosses();
    m_celebrationEnd = m_bonusEnd = 0;
    if (m_bonusText) m_bonusText->SetVisible(false);
    m_pointer.Clear();
    m_scroll.Clear();
}

void CGame::ClearFactory(bool newFloor) {
    m_play.Clear(newFloor);
    m_turnLook.Forget(); // the next map's entities may sit where these were
    ResetMissionCounters();
}

void CGame::LoadEffects() {
    for (const char* path : kEffectPaths) {
        const int sound = g_sound->LoadSound(path, SoundEffect);
        if (sound < 0) {
            g_engine->Error("Failed to create sound: %s\n", path);
            continue;
        }
        // A path already known takes the new handle: the handles after a release depend on what else was
        // loaded first (the menu's music, when it is on).
        bool known = false;
        for (auto& effect : m_effects)
            if (effect.first == path) effect.second = sound, known = true;
        if (!known) m_effects.emplace_back(path, sound);
    }
    m_tickSource = CreateEffectSource(kTickPath);
    m_winSource = CreateEffectSource(kWinPath);
    m_loseSource = CreateEffectSource(kLosePath);
}

void CGame::FailLoading() {
    m_turnLook.Forget();
    m_play.SetPurpose(RunPurpose::Play);
    Show(m_load, false);
    Show(m_menu, true);
    m_state = GamePaused;
}

void CGame::FrameMap(const std::list<MapEntity>& entities) {
    if (m_camera) MapFraming(*m_camera, entities).Frame();
}

void CGame::FrameMapIn(const ViewRegion& region, const std::list<MapEntity>& entities) {
    if (m_camera) MapFraming(*m_camera, entities).FrameIn(region);
}

void CGame::ShowGameWindow() {
    Show(m_gameWindow, true);
    // A best run plays itself: the screen says so, and there is nothing to hint.
    Show(m_replaySign, m_play.Timing().Watching());
    Show(m_hintButton, !m_play.Timing().Watching());
    ShowGameSpeed();
}

void CGame::FinishLoading() {
    FrameMap(m_play.Entities());
    StartMission(false);
    m_state = GameWorking;
    for (UI* w : {m_load, m_start, m_win, m_lose, m_survival, m_edit, m_menu})
        Show(w, false);
    ShowGameWindow();
    char text[16];
    if (m_play.Mode() == GameModeNormal) {
        SetText(m_mapTimeText, ClockText(m_play.TimeLimit()).c_str());
        std::snprintf(text, sizeof text, "%.2d", m_play.CarTarget());
        SetText(m_mapCarText, text);
    } else if (m_play.Mode() == GameModeSurvival) {
        Show(m_mapTimeText, false);
        Show(m_mapCarText, false);
    }
    ShowClock();
    ShowCars();
    StartMusic();
    m_cards.Clear(); // the loading frames were no hold: the mode's card comes at once
    if (m_play.Mode() == GameModeNormal) ShowHelp(kHelpNormalPanel);
    if (m_play.Mode() == GameModeSurvival) ShowHelp(kHelpSurvivalPanel);
    const std::string mission = MissionName();
    const auto par = m_lists.Pars().find(mission);
    m_ruleCards.MissionOpened(mission, par == m_lists.Pars().end() ? nullptr : &par->second);
    m_lastTimeStamp = g_engine->GetTime();
    if (m_export.Active()) m_export.OnRunLoaded();
}

void CGame::StartMusic() {
    if (!g_sound->IsMusicEnabled()) return;
    g_sound->ReleaseSound(m_music);
    m_music = g_sound->LoadSound(kMusicPath, SoundMusic);
    m_musicSource = g_sound->CreateSource(m_music);
    // Out of the menus, their music fades out as this one fades in.
    const bool fade = m_menuSource >= 0 && g_sound->GetSourceState(m_menuSource) == SourcePlaying;
    if (fade && m_musicSource >= 0) g_sound->SetSourceFade(m_musicSource, 0);
    g_sound->Play(m_musicSource, true);
    if (fade) m_crossfadeStart = std::max(g_engine->GetTime(), 1.0f);
}

void CGame::UpdateMusic(float time) {
    if (m_crossfadeStart > 0) {
        const float k = std::clamp((time - m_crossfadeStart) / kCrossfadeMs, 0.0f, 1.0f);
        g_sound->SetSourceFade(m_menuSource, 1 - k);
        g_sound->SetSourceFade(m_musicSource, k);
        if (k >= 1) {
            g_sound->Stop(m_menuSource);
            m_crossfadeStart = 0;
        }
        return;
    }
    const bool playing = m_menuSource >= 0 && g_sound->GetSourceState(m_menuSource) == SourcePlaying;
    const bool wanted = g_sound->IsMusicEnabled() && m_play.Mode() == GameModeNone;
    if (playing && !g_sound->IsMusicEnabled()) {
        g_sound->Stop(m_menuSource);
    } else if (!playing && wanted) {
        if (m_menuSource < 0) {
            m_menuMusic = g_sound->LoadSound(kMenuMusicPath, SoundMusic);
            m_menuSource = g_sound->CreateSource(m_menuMusic);
        }
        if (m_menuSource < 0) return;
        g_sound->SetSourceFade(m_menuSource, 1);
        g_sound->Play(m_menuSource, true);
    }
}

bool CGame::StartMission(bool editorTest) {
    if (editorTest) {
        const char* time = m_timeEditBox ? m_timeEditBox->GetText() : nullptr;
        const char* cars = m_carEditBox ? m_carEditBox->GetText() : nullptr;
        int timeLimit = 0;
        TimeLimitSeconds(ParseFloat(time), timeLimit); // a text too long for a float leaves 0: refused
        m_play.SetGoal(timeLimit, ParseInt(cars));
        ResetMissionCounters();
        if (m_play.TimeLimit() == 0 || m_play.CarTarget() == 0) return false;
        char text[16];
        SetText(m_mapTimeText, ClockText(m_play.TimeLimit()).c_str());
        std::snprintf(text, sizeof text, "%.2d", m_play.CarTarget());
        SetText(m_mapCarText, text);
        ShowClock();
        ShowCars();
        if (g_sound->IsSoundEnabled()) LoadEffects();
        StartMusic();
        SetText(m_mapInfoText, "Editor Test");
        SetGameSpeed(1);
    }
    if (!m_play.BuildLine()) return false;
    m_turntables = m_turnLook.DressMerges(m_play.Entities(), m_play.Line());
    m_state = GameWorking;
    // What this run is for: the one place the kind of run is decided.
    BeginRun(editorTest               ? RunPurpose::EditorTest
             : m_export.Active()      ? RunPurpose::Export
             : m_play.Timing().Watching() ? RunPurpose::Replay
                                      : RunPurpose::Play);
    if (editorTest)
        g_engine->Print("Start mission: Editor Test\n");
    else
        g_engine->Print("Start mission: %s\n", MissionName().c_str());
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
    const uint32_t fresh = m_play.Timing().NeedsFreshSeed()
                               ? static_cast<uint32_t>(g_system ? g_system->GetCounter() : 0) ^ static_cast<uint32_t>(g_engine->GetTime() * 1000)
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
    if (m_backdrop.Running()) { // the menus' run: its cars built, another mission follows
        m_backdrop.OnCarBuilt();
        return;
    }
    m_play.CountCar();
    ShowCars();
    if (m_play.Mode() == GameModeNormal) {
        g_engine->Print("Build a new car. Count: %.2d/%.2d\n", m_play.CarsBuilt(), m_play.CarTarget());
        if (m_play.CarsBuilt() >= m_play.CarTarget()) {
            ShowParResult(m_outcome.NormalWon(EndedNow(), m_play.Timing().Recording(), *g_fileSystem));
            g_sound->Stop(m_musicSource);
            Celebrate();
        }
    } else if (m_play.Mode() == GameModeSurvival) {
        AddTime(kSurvivalBonus);
        ShowClock();
        if (m_bonusText) {
            char text[16];
            std::snprintf(text, sizeof text, "+%d s", kSurvivalBonus);
            m_bonusText->SetText(text);
            m_bonusEnd = g_engine->GetTime() + kBonusFlashMs;
        }
        g_engine->Print("Build a new car. Count: %.2d\n", m_play.CarsBuilt());
    }
}

void CGame::TimeOver() {
    m_state = GamePaused;
    g_sound->Stop(m_musicSource);
    g_engine->Print("Time over\n");
    const TimeOverResult result = m_outcome.TimeOver(EndedNow(), m_play.Timing().Recording(), m_losses, *g_fileSystem);
    if (result.won) {
        ShowParResult(result.win);
        m_state = GameWorking; // the celebration runs; the Win window ends it
        Celebrate();
    } else {
        if (m_loseSource >= 0) g_sound->Play(m_loseSource, false);
        SetText(m_loseText, result.lost.c_str());
        g_engine->Print("%s\n", result.lost.c_str());
        Show(m_lose, true);
    }
}

void CGame::Celebrate() {
    const Matrix4 identity;
    for (CNode* node : m_play.Line().nodes)
        if (node->kind == KindEnd && node->model) node->model->PlayEmitter("burst", true, node->worldMatrix ? *node->worldMatrix : identity);
    if (m_winSource >= 0) g_sound->Play(m_winSource, false);
    m_celebrationEnd = g_engine->GetTime() + kCelebrationMs;
}

void CGame::StopMission() {
    m_ruleCards.Drop();
    m_cards.Clear();
    EndAutoplay();
    g_sound->ReleaseAllSounds();
    m_music = m_musicSource = -1;
    m_tickSource = m_winSource = m_loseSource = -1;
    m_menuMusic = m_menuSource = -1; // released too: it starts again in the menus
    m_crossfadeStart = 0;
    m_celebrationEnd = m_bonusEnd = 0;
    if (m_bonusText) m_bonusText->SetVisible(false);
    DestroyItems();
    ClearNodeAndItemEvents();
    m_play.Line().Clear();
    const RunPurpose ended = m_play.Purpose();
    m_play.SetPurpose(RunPurpose::Play); // until the next run says what it is for
    if (ReturnsToEditor(ended)) {
        m_turnLook.Undress(m_play.Entities()); // the editor shows the turn points as they were placed
        for (UI* w : {m_load, m_start, m_win, m_lose, m_survival, m_menu, m_gameWindow})
            Show(w, false);
        ShowEditorKeepingItsBoxes();
        m_state = GameEditing;
        m_play.SetMode(GameModeNone);
        g_engine->Print("Stop mission: Editor Test\n");
        return;
    }
    g_sceneManager->DestroyTerrain();
    DestroyEntities();
    Show(m_start, m_play.Mode() == GameModeNormal);
    Show(m_survival, m_play.Mode() == GameModeSurvival);
    for (UI* w : {m_load, m_win, m_lose, m_edit, m_menu, m_gameWindow})
        Show(w, false);
    m_state = GamePaused;
    m_play.SetMode(GameModeNone);
    m_play.Timing().StopWatching();
    g_engine->Print("Stop mission: %s\n", MissionName().c_str());
}

void CGame::RestartMission() {
    EndAutoplay();
    m_play.ClearParts();
    ResetMissionCounters();
    for (UI* w : {m_load, m_start, m_win, m_lose, m_survival, m_edit, m_menu})
        Show(w, false);
    ShowGameWindow();
    ShowClock();
    ShowCars();
    if (m_play.Mode() == GameModeSurvival) {
        Show(m_mapTimeText, false);
        Show(m_mapCarText, false);
    }
    for (int i = 0; i < m_play.Line().startCount; ++i)
        m_play.Line().startNodes[i]->ResetEmission();
    m_lastTimeStamp = g_engine->GetTime();
    StartMusic();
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
