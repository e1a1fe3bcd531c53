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
#include "game/progress/RecordMarks.h"
#include "game/session/CGame.h"
#include "game/session/IGameEdit.h"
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
// After "New record: 01:30" when the record before it was set on an older version of the map.
constexpr const char* kRecordOfChangedMap = " (map changed)";
constexpr const char* kMenuMusicPath = ".\\Sound\\Menu.wav";

Matrix3 TurnOf(int rotation) {
    const Matrix4 r = RotationY(static_cast<float>(rotation - 1) * 3.14159265f / 2);
    return Matrix3{{r.At(0, 0), r.At(0, 1), r.At(0, 2), r.At(1, 0), r.At(1, 1), r.At(1, 2), r.At(2, 0), r.At(2, 1),
                    r.At(2, 2)}};
}

// The checksum a best run keeps of its map's bytes, so that it plays back only on that map; 0 when the file
// cannot be read whole.
uint32_t MapChecksum(const std::string& path) {
    std::string bytes;
    return ReadCappedFile(*g_fileSystem, path.c_str(), kMaxMapBytes, bytes) == CappedRead::Read ? Crc32(bytes) : 0;
}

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
    m_run.StopWatching();
    SetGameSpeed(1); // every mission starts at 1x, whatever the last one ran at
    m_row = row;
    std::string name;
    m_mapPath = MapPathOf(row, name, m_official);
    m_mapChecksum = MapChecksum(m_mapPath);
    IFile* file = g_fileSystem->Open(m_mapPath.c_str(), FileRead);
    if (!file) return false;
    MapHeader header;
    int timeLimit = 0;
    if (!ReadMapHeader(*file, header) || !TimeLimitSeconds(header.timeLimitMinutes, timeLimit)) {
        g_fileSystem->Close(file);
        return false;
    }
    // A limit the editor and the codes refuse (a map written by hand) would end the mission at once.
    if (const std::string why = TimeLimitProblem(header.timeLimitMinutes); !why.empty()) {
        g_fileSystem->Close(file);
        g_engine->Error("Can't play %s: its %s\n", m_mapPath.c_str(), why.c_str());
        return false;
    }
    StopBackdrop();
    if (m_mapFile) g_fileSystem->Close(m_mapFile);
    m_mapFile = file;
    m_timeLimit = timeLimit;
    m_carTarget = header.carTarget;
    m_entityCount = header.entityCount;
    m_recordCounter = -1;

    m_camera->Reset();
    m_camera->SetEye({0, 400, std::tan(40 * 3.14159265f / 180) * 400 * 0.70710677f});
    m_camera->SetTarget({0, 0, 0});
    Show(m_load, true);
    if (m_progress) {
        m_progress->SetRange(0, m_entityCount);
        m_progress->SetPos(0);
        m_progress->SetStep(1);
    }
    SetText(m_mapInfoText, name.c_str());
    m_state = GameLoading;
    g_engine->Print("Loading mission: %s...\n", name.c_str());
    return true;
}

void CGame::LoadingStep() {
    if (m_recordCounter < 0) {
        BeginLoading();
    } else if (m_recordCounter < m_entityCount) {
        if (!LoadRecord()) return;
    } else {
        FinishLoading();
    }
    ++m_recordCounter;
    if (m_progress) m_progress->Step();
}

void CGame::ResetMissionCounters() {
    m_clock = m_mode == GameModeSurvival ? m_timeLimit : 0;
    m_carsBuilt = 0;
    m_losses.Clear();
    m_lossMarks.Clear();
    // A card of the last run goes with it, and nothing it left waiting comes in the next.
    m_cards.Clear();
    m_ruleCards.DropLosses();
    m_accumulator = 1000;
    m_celebrationEnd = m_bonusEnd = 0;
    if (m_bonusText) m_bonusText->SetVisible(false);
    m_pointer.Clear();
    m_scroll.Clear();
    for (int& c : m_typeCounts)
        c = 0;
    for (int& last : m_lastRawPart)
        last = -1;
}

void CGame::BeginLoading() {
    ClearFactory(true);
    if (g_sound->IsSoundEnabled()) LoadEffects();
}

void CGame::ClearFactory(bool newFloor) {
    DestroyItems();
    ClearNodeAndItemEvents();
    m_line.Clear();
    DestroyEntities();
    ResetMissionCounters();
    g_sceneManager->DestroyTerrain();
    if (newFloor) g_sceneManager->CreateTerrain(8, 8, 200.0f, 25.0f);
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

bool CGame::LoadRecord() {
    std::string error;
    if (AddMapEntity(*m_mapFile, error)) return true;
    FailLoading(error);
    return false;
}

bool CGame::AddMapEntity(IFile& file, std::string& error) {
    MapEntity& e = m_entities.emplace_back();
    if (!ReadMapRecord(file, e)) { // the file ends early: it cannot be a map that loads
        m_entities.pop_back();
        return false;
    }
    std::string reason;
    if (!CheckMapRecord(e, reason)) { // a record no editor makes (off the grid, a rotation out of range...)
        error = "Map record " + std::to_string(m_entities.size()) + ": " + reason + "\n";
        m_entities.pop_back();
        return false;
    }
    e.sceneObject.visible = true;
    e.sceneObject.model = g_sceneManager->CreateModel(e.modelPath.c_str());
    if (!e.sceneObject.model) {
        error = "Failed to create model: " + e.modelPath + "\n";
        return false;
    }
    e.sceneObject.physics = g_sceneManager->CreatePhysics();
    if (!e.sceneObject.physics) {
        error = "Failed to create physics\n";
        return false;
    }
    e.sceneObject.physics->SetPosition({e.x, 0, e.z});
    e.sceneObject.physics->SetRotation(TurnOf(e.rotation));
    e.sceneEntry = g_sceneManager->AddObject(&e.sceneObject);
    if (!e.sceneEntry) {
        error = "Failed to add scene entity\n";
        return false;
    }
    return true;
}

void CGame::FailLoading(const std::string& message) {
    if (!message.empty()) g_engine->Error("%s", message.c_str());
    g_engine->Error("Failed to load map: %s\n", m_mapPath.c_str());
    g_fileSystem->Close(m_mapFile);
    m_mapFile = nullptr;
    DestroyEntities();
    g_sceneManager->DestroyTerrain();
    Show(m_load, false);
    Show(m_menu, true);
    m_state = GamePaused;
}

void CGame::FrameMap() {
    if (m_camera) MapFraming(*m_camera, m_entities).Frame();
}

void CGame::FrameMapIn(const ViewRegion& region) {
    if (m_camera) MapFraming(*m_camera, m_entities).FrameIn(region);
}

void CGame::ShowGameWindow() {
    Show(m_gameWindow, true);
    // A best run plays itself: the screen says so, and there is nothing to hint.
    Show(m_replaySign, m_run.Watching());
    Show(m_hintButton, !m_run.Watching());
    ShowGameSpeed();
}

void CGame::FinishLoading() {
    FrameMap();
    StartMission(false);
    m_state = GameWorking;
    g_fileSystem->Close(m_mapFile);
    m_mapFile = nullptr;
    for (UI* w : {m_load, m_start, m_win, m_lose, m_survival, m_edit, m_menu})
        Show(w, false);
    ShowGameWindow();
    char text[16];
    if (m_mode == GameModeNormal) {
        std::snprintf(text, sizeof text, "%.2d:%.2d", m_timeLimit / 60, m_timeLimit % 60);
        SetText(m_mapTimeText, text);
        std::snprintf(text, sizeof text, "%.2d", m_carTarget);
        SetText(m_mapCarText, text);
    } else if (m_mode == GameModeSurvival) {
        Show(m_mapTimeText, false);
        Show(m_mapCarText, false);
    }
    ShowClock();
    ShowCars();
    StartMusic();
    m_cards.Clear(); // the loading frames were no hold: the mode's card comes at once
    if (m_mode == GameModeNormal) ShowHelp(kHelpNormalPanel);
    if (m_mode == GameModeSurvival) ShowHelp(kHelpSurvivalPanel);
    const std::string mission = MissionName();
    const auto par = m_lists.Pars().find(mission);
    m_ruleCards.MissionOpened(mission, par == m_lists.Pars().end() ? nullptr : &par->second);
    m_lastTimeStamp = g_engine->GetTime();
    if (m_animation.Active()) StartAnimationRun();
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
    const bool wanted = g_sound->IsMusicEnabled() && m_mode == GameModeNone;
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
    m_editorTest = editorTest;
    if (editorTest) {
        ResetMissionCounters();
        const char* time = m_timeEditBox ? m_timeEditBox->GetText() : nullptr;
        const char* cars = m_carEditBox ? m_carEditBox->GetText() : nullptr;
        m_timeLimit = 0;
        TimeLimitSeconds(ParseFloat(time), m_timeLimit); // a text too long for a float leaves 0: refused
        m_carTarget = ParseInt(cars);
        if (m_timeLimit == 0 || m_carTarget == 0) return false;
        m_clock = m_mode == GameModeSurvival ? m_timeLimit : 0;
        char text[16];
        std::snprintf(text, sizeof text, "%.2d:%.2d", m_timeLimit / 60, m_timeLimit % 60);
        SetText(m_mapTimeText, text);
        std::snprintf(text, sizeof text, "%.2d", m_carTarget);
        SetText(m_mapCarText, text);
        ShowClock();
        ShowCars();
        if (g_sound->IsSoundEnabled()) LoadEffects();
        StartMusic();
        SetText(m_mapInfoText, "Editor Test");
        SetGameSpeed(1);
    }
    m_line.Clear();
    std::string error;
    if (!m_line.Build(m_entities, error)) {
        if (!error.empty()) g_engine->Error("%s", error.c_str());
        return false;
    }
    if (!m_line.Link()) return false;
    m_turntables = m_turnLook.DressMerges(m_entities, m_line);
    for (int i = 0; i < m_line.startCount; ++i)
        m_line.startNodes[i]->ResetEmission();
    m_state = GameWorking;
    BeginRun();
    if (editorTest)
        g_engine->Print("Start mission: Editor Test\n");
    else
        g_engine->Print("Start mission: %s\n", MissionName().c_str());
    return true;
}

void CGame::DestroyItems() {
    while (!m_items.empty())
        DestroyItem(m_items.back());
}

void CGame::ReleaseEntity(MapEntity& e) {
    if (e.sceneEntry) g_sceneManager->RemoveObject(e.sceneEntry);
    g_sceneManager->DeleteModel(e.sceneObject.model);
    g_sceneManager->DeletePhysics(e.sceneObject.physics);
    e.sceneEntry = nullptr;
    e.sceneObject = SceneObject{};
}

void CGame::DestroyEntities() {
    for (MapEntity& e : m_entities)
        ReleaseEntity(e);
    m_entities.clear();
    m_turnLook.Forget(); // the next map's entities may sit where these were
}

void CGame::BeginRun() {
    m_hint.Clear();
    m_turnLook.Clear();
    // A new factory each run: unless a best run or a set seed gives it, the seed comes from the clock, and the
    // replay keeps it.
    const uint32_t fresh = m_run.NeedsFreshSeed()
                               ? static_cast<uint32_t>(g_system ? g_system->GetCounter() : 0) ^ static_cast<uint32_t>(g_engine->GetTime() * 1000)
                               : 0;
    GameSeed(m_run.Begin(m_editorTest ? std::string() : MissionName(), m_mode, fresh));
    m_run.Recording().mapHash = m_mapChecksum;
    m_run.Recording().autoplay = m_autoplay;
}

bool CGame::WatchReplay(int row) {
    if (WatchBestRun(row)) return true;
    m_mode = GameModeNone; // still in the menus: their backdrop goes on
    return false;
}

bool CGame::ReadBestRun(int row, Replay& replay, std::string& name, std::string* why) {
    if (row < 0 || !m_lists.Normal()) return false;
    g_fileSystem->Rescan(); // a best run kept since the last listing is seen (the lists stay as they are)
    bool official = false;
    const std::string mapPath = MapPathOf(row, name, official);
    const std::string path = ReplayPath(name, m_mode);
    std::string text;
    const CappedRead read = ReadCappedFile(*g_fileSystem, path.c_str(), kMaxReplayBytes, text);
    if (read == CappedRead::Missing) {
        g_engine->Print("No best run of %s yet\n", name.c_str());
        if (why) *why = "No best run of " + name + " yet: win it first.";
        return false;
    }
    std::string error = read == CappedRead::TooLarge ? "too large" : "";
    if (error.empty() && ParseReplay(text, replay, error) && (replay.mission != name || replay.mode != m_mode))
        error = "made for another mission";
    else if (error.empty() && replay.mapHash != MapChecksum(mapPath))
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

void CGame::PlayBack(const Replay& replay) { m_run.PlayBack(replay); }

void CGame::EndAutoplay() {
    if (!m_autoplay) return;
    m_autoplay = false;
    g_engine->Print("Autoplay off: it plays one run\n");
}

void CGame::SetAutoplay(bool on) {
    m_autoplay = on;
    if (on) m_run.Recording().autoplay = true;
}

bool CGame::DropRecordOfAnotherMap(const std::string& name) {
    const auto record = m_records.records.find(name);
    if (record == m_records.records.end() || m_mapChecksum == 0) return false;
    std::string text, error;
    Replay best;
    if (ReadCappedFile(*g_fileSystem, ReplayPath(name, m_mode).c_str(), kMaxReplayBytes, text) != CappedRead::Read ||
        !ParseReplay(text, best, error) || best.mission != name || best.mode != m_mode || best.mapHash == m_mapChecksum)
        return false; // no best run, or one of this map: the record stands
    int& kept = m_mode == GameModeSurvival ? record->second.bestCars : record->second.bestTime;
    if (kept == 0) return false;
    g_engine->Print("Mission: %s: the map has changed since its record (%s), which goes with the old map\n", name.c_str(),
                    m_mode == GameModeSurvival ? (std::to_string(kept) + " cars").c_str() : ClockText(kept).c_str());
    kept = 0;
    return true;
}

// A record was set: this run becomes the mission's best run, written beside the save file.
void CGame::KeepBestRun() {
    Replay& run = m_run.Recording();
    if (m_editorTest || m_run.Watching() || !IsMissionName(run.mission)) return;
    run.seconds = m_clock;
    run.cars = m_carsBuilt;
    const std::string text = FormatReplay(run);
    const std::string path = ReplayPath(run.mission, m_mode);
    std::string failure;
    if (!SafeWriteBytes(*g_fileSystem, path.c_str(), text, &failure)) ShowNotice(failure.c_str());
    // Whether the record was helped is kept beside the save file as well, for the mission lists' mark.
    RecordMarks marks;
    std::string problem;
    // A file read only in part was kept aside by the reading, so the marks known now may replace it.
    LoadRecordMarks(*g_fileSystem, marks, problem);
    if (!problem.empty()) m_notices.ShowOnce(problem);
    if (marks.Set(m_mode, run.mission, run.hints > 0 || run.autoplay) && !SaveRecordMarks(*g_fileSystem, marks, &failure))
        ShowNotice(failure.c_str());
}

void CGame::OnCarBuilt() {
    if (m_backdrop.Running()) { // the menus' run: its cars built, another mission follows
        if (++m_carsBuilt >= m_carTarget) m_backdrop.Finish();
        return;
    }
    m_run.RecordCar();
    ++m_carsBuilt;
    ShowCars();
    if (m_mode == GameModeNormal) {
        g_engine->Print("Build a new car. Count: %.2d/%.2d\n", m_carsBuilt, m_carTarget);
        if (m_carsBuilt >= m_carTarget) {
            SetText(m_recordText, "");
            if (m_run.Watching()) SetText(m_recordText, kReplayNoRecord);
            else if (!m_editorTest) WinNormal();
            ShowParResult();
            g_sound->Stop(m_musicSource);
            Celebrate();
        }
    } else if (m_mode == GameModeSurvival) {
        AddTime(kSurvivalBonus);
        ShowClock();
        if (m_bonusText) {
            char text[16];
            std::snprintf(text, sizeof text, "+%d s", kSurvivalBonus);
            m_bonusText->SetText(text);
            m_bonusEnd = g_engine->GetTime() + kBonusFlashMs;
        }
        g_engine->Print("Build a new car. Count: %.2d\n", m_carsBuilt);
    }
}

void CGame::WinNormal() {
    const std::string name = RowName(m_lists.Normal());
    const int progress = m_records.progress;
    const bool mapChanged = DropRecordOfAnotherMap(name);
    if (!m_records.RecordNormalWin(name, m_official ? m_row : -1, m_clock)) {
        // No record, but maybe the first win of this official mission (the record came from elsewhere).
        if (m_records.progress != progress) {
            SaveRecords(kSavePath);
            BuildMissionLists(kSavePath);
        }
        g_engine->Print("Mission: %s completed\n", name.c_str());
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "New record: %.2d:%.2d%s", m_clock / 60, m_clock % 60, mapChanged ? kRecordOfChangedMap : "");
    SetText(m_recordText, text);
    KeepBestRun();
    if (!SaveRecords(kSavePath)) SetText(m_recordText, (std::string(text) + kRecordNotSaved).c_str());
    BuildMissionLists(kSavePath);
    g_engine->Print("Mission: %s completed. New record: %.2d:%.2d\n", name.c_str(), m_clock / 60, m_clock % 60);
}

void CGame::RecordSurvival() {
    SetText(m_recordText, "");
    const std::string name = RowName(m_lists.Survival());
    const bool mapChanged = DropRecordOfAnotherMap(name);
    if (!m_records.RecordSurvival(name, m_carsBuilt)) {
        g_engine->Print("Mission: %s completed.\n", name.c_str());
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "New record: %.2d%s", m_carsBuilt, mapChanged ? kRecordOfChangedMap : "");
    SetText(m_recordText, text);
    KeepBestRun();
    if (!SaveRecords(kSavePath)) SetText(m_recordText, (std::string(text) + kRecordNotSaved).c_str());
    BuildMissionLists(kSavePath);
    g_engine->Print("Mission: %s completed. New record: %.2d\n", name.c_str(), m_carsBuilt);
}

void CGame::TimeOver() {
    m_state = GamePaused;
    g_sound->Stop(m_musicSource);
    g_engine->Print("Time over\n");
    if (m_mode == GameModeSurvival && m_carsBuilt >= 1) {
        if (m_run.Watching()) SetText(m_recordText, kReplayNoRecord);
        else if (!m_editorTest) RecordSurvival();
        ShowParResult();
        m_state = GameWorking; // the celebration runs; the Win window ends it
        Celebrate();
    } else {
        if (m_loseSource >= 0) g_sound->Play(m_loseSource, false);
        // What went wrong: the red cars missing and where parts were lost.
        const int needed = m_mode == GameModeNormal ? m_carTarget : 1;
        const std::string why = LoseSummary(m_losses, m_carsBuilt, needed);
        SetText(m_loseText, why.c_str());
        g_engine->Print("%s\n", why.c_str());
        Show(m_lose, true);
    }
}

void CGame::Celebrate() {
    const Matrix4 identity;
    for (CNode* node : m_line.nodes)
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
    m_line.Clear();
    if (m_editorTest) {
        m_turnLook.Undress(m_entities); // the editor shows the turn points as they were placed
        for (UI* w : {m_load, m_start, m_win, m_lose, m_survival, m_menu, m_gameWindow})
            Show(w, false);
        ShowEditorKeepingItsBoxes();
        m_state = GameEditing;
        m_mode = GameModeNone;
        m_editorTest = false;
        g_engine->Print("Stop mission: Editor Test\n");
        return;
    }
    g_sceneManager->DestroyTerrain();
    DestroyEntities();
    Show(m_start, m_mode == GameModeNormal);
    Show(m_survival, m_mode == GameModeSurvival);
    for (UI* w : {m_load, m_win, m_lose, m_edit, m_menu, m_gameWindow})
        Show(w, false);
    m_state = GamePaused;
    m_mode = GameModeNone;
    m_run.StopWatching();
    g_engine->Print("Stop mission: %s\n", MissionName().c_str());
}

void CGame::RestartMission() {
    EndAutoplay();
    const Matrix4 none;
    for (CNode* node : m_line.nodes) {
        if (node->model) {
            node->model->PlayAnimation("Stop", false);
            node->model->PlayEmitter("Stop", false, none);
        }
        if (node->kind == KindTurn) static_cast<CTurnNode*>(node)->ResetOrientation();
        if (node->kind == KindAssembly) static_cast<CAssemblyNode*>(node)->ResetSlots();
    }
    DestroyItems();
    ClearNodeAndItemEvents();
    const bool editorTest = m_editorTest;
    ResetMissionCounters();
    m_editorTest = editorTest;
    for (UI* w : {m_load, m_start, m_win, m_lose, m_survival, m_edit, m_menu})
        Show(w, false);
    ShowGameWindow();
    ShowClock();
    ShowCars();
    if (m_mode == GameModeSurvival) {
        Show(m_mapTimeText, false);
        Show(m_mapCarText, false);
    }
    for (int i = 0; i < m_line.startCount; ++i)
        m_line.startNodes[i]->ResetEmission();
    m_lastTimeStamp = g_engine->GetTime();
    StartMusic();
    m_state = GameWorking;
    SetGameSpeed(1);
    BeginRun();
    g_engine->Print("Restart mission : %s\n", MissionName().c_str());
}

void CGame::NextMission() {
    if (m_editorTest || !m_lists.Normal() || m_row + 1 >= m_lists.Normal()->GetItemCount()) return;
    const int mode = m_mode;
    if (mode == GameModeSurvival && m_row + 1 >= m_records.progress) return;
    if (mode != GameModeNormal && mode != GameModeSurvival) return;
    StopMission();
    m_mode = mode;
    OpenMission(m_row + 1);
}

// --- The menus' backdrop ----------------------------------------------------------------------------------------

bool CGame::IsBackdropLive() {
    return m_backdrop.Running() && m_state == GamePaused && m_mode == GameModeNone && MenuBackdrop::Watched();
}

bool CGame::StartBackdrop() {
    const uint32_t pick = static_cast<uint32_t>(g_system ? g_system->GetCounter() : 0) ^ m_run.Seed();
    const std::string path = m_backdrop.PickMap(*g_fileSystem, pick);
    if (path.empty()) return false;
    IFile* map = g_fileSystem->Open(path.c_str(), FileRead);
    if (!map) return false;
    MapHeader header;
    int timeLimit = 0;
    bool loaded = ReadMapHeader(*map, header) && TimeLimitSeconds(header.timeLimitMinutes, timeLimit) &&
                  TimeLimitProblem(header.timeLimitMinutes).empty();
    ClearFactory(true);
    std::string error;
    for (int i = 0; loaded && i < header.entityCount; ++i)
        loaded = AddMapEntity(*map, error);
    g_fileSystem->Close(map);
    // Running before the line is built: its machines then get no sound sources.
    m_backdrop.Begin(path);
    m_carTarget = header.carTarget;
    m_timeLimit = timeLimit;
    if (loaded) loaded = m_line.Build(m_entities, error) && m_line.Link();
    if (!loaded) {
        g_engine->Warning("The menus' backdrop cannot show %s%s%s", path.c_str(), error.empty() ? "\n" : ": ", error.c_str());
        StopBackdrop();
        return false;
    }
    m_turnLook.DressMerges(m_entities, m_line);
    for (int i = 0; i < m_line.startCount; ++i)
        m_line.startNodes[i]->ResetEmission();
    BeginRun();
    FrameMap();
    m_backdrop.Frame(*m_camera, pick);
    m_backdropWarmUp = kBackdropWarmUpMs;
    WarmUpBackdrop();
    return true;
}

// Parts already on their way when the backdrop comes into view: the first seconds of its run are stepped at
// once, a slice a frame (at most kBackdropWarmUpSliceMs of processor time), so that the menus never stall
// while a new backdrop starts (its first frames show it catching up).
void CGame::WarmUpBackdrop() {
    const double frequency = g_system ? g_system->GetFrequency() : 0;
    const double start = g_system ? g_system->GetCounter() : 0;
    while (m_backdropWarmUp > 0 && !m_backdrop.Finished()) {
        SimulationStep();
        m_backdropWarmUp -= kSimStepMs;
        if (frequency > 0 && (g_system->GetCounter() - start) * 1000.0 / frequency >= kBackdropWarmUpSliceMs) break;
    }
    if (m_backdrop.Finished()) m_backdropWarmUp = 0;
}

void CGame::UpdateBackdrop(float time) {
    if (m_state != GamePaused || m_mode != GameModeNone) return;
    if (m_backdrop.Wanted()) {
        if (!StartBackdrop()) m_backdrop.Fail();
        m_backdrop.Elapse(time, kMaxFrameMs);
        return;
    }
    if (!m_backdrop.Running()) return;
    const float elapsed = m_backdrop.Elapse(time, kMaxFrameMs);
    if (m_backdropWarmUp > 0) {
        WarmUpBackdrop();
        return;
    }
    if (!IsBackdropLive()) return;
    if (m_camera) m_backdrop.Orbit(*m_camera, elapsed);
    m_run.Pay(elapsed);
    while (!m_backdrop.Finished() && m_run.TakeStep())
        SimulationStep();
    if (m_backdrop.Finished() || m_run.GameTime() >= kBackdropRunMs) StopBackdrop(); // the next frame starts another
}

void CGame::StopBackdrop() {
    m_backdropWarmUp = 0;
    if (!m_backdrop.Running()) return;
    ClearFactory(false);
    m_backdrop.End();
    if (m_camera) {
        m_camera->Reset();
        m_camera->SetEye({0, 400, std::tan(40 * std::numbers::pi_v<float> / 180) * 400 * 0.70710677f});
        m_camera->SetTarget({0, 0, 0});
    }
}

} // namespace th
