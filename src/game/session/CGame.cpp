// The game session's start-up and shutdown, state and callbacks, help panels, effects and the camera.
#include "game/session/CGame.h"

#include <cstdlib>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <numbers>
#include <string>

#include "core/IConsole.h"
#include "core/IEngine.h"
#include "core/ISystem.h"
#include "core/math/SmallAlloc.h"
#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"
#include "game/objects/GameRandom.h"
#include "game/maps/MissionCode.h"
#include "game/progress/RecordMarks.h"
#include "game/progress/SaveBackups.h"
#include "game/session/IGameEdit.h"
#include "game/update/UpdateCheck.h"
#include "render/Renderer.h"
#include "render/Screenshot.h"
#include "scene/Model.h"
#include "scene/SceneManager.h"
#include "script/IScript.h"
#include "sound/ISound.h"
#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace th {

namespace {

constexpr const char* kItemModelPaths[kItemModelCount] = {
    ".\\Entity\\Crucible\\Crucible.mdl", ".\\Entity\\Armor\\Armor.mdl",   ".\\Entity\\Misc\\Misc.mdl",
    ".\\Entity\\Motor\\Motor.mdl",       ".\\Entity\\CarBody\\CarBody.mdl", ".\\Entity\\Car\\Car.mdl",
    ".\\Entity\\RedCar\\RedCar.mdl",
};
constexpr const char* kHelpPanelNames[kHelpPanelCount] = {"Crucible", "Armor", "Misc",    "Motor", "Carbody",
                                                          "Car",      "Redcar", "Help", "SurHelp"};
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;
constexpr const char* kConsoleDumpPath = ".\\Console.txt";

void ConsoleQuit(ConsoleArg) { g_game->Quit(); }
void ConsoleShowFps(ConsoleArg arg) { g_engine->ShowFps(arg.integer != 0); }
// "framecap" prints the frame cap; "framecap N" sets it (0: none) until the settings are saved or the game ends.
void ConsoleFrameCap(ConsoleArg arg) {
    if (arg.text && *arg.text) g_engine->SetFrameCap(std::atoi(arg.text));
    const int cap = g_engine->GetFrameCap();
    if (cap > 0) g_engine->Print("Frame cap: %d frames a second\n", cap);
    else g_engine->Print("Frame cap: none\n");
}
// "autoplay" switches the turn-point strategy on and off; "autoplay 1" / "autoplay 0" set it.
void ConsoleAutoplay(ConsoleArg arg) {
    auto* game = dynamic_cast<CGame*>(g_game);
    if (!game) return;
    const bool on = arg.text ? std::atoi(arg.text) != 0 : !game->IsAutoplay();
    game->SetAutoplay(on);
    g_engine->Print(on ? "Autoplay on\n" : "Autoplay off\n");
}
void ConsoleShader(ConsoleArg) {
    const RendererCaps* caps = g_renderer->GetCaps();
    if (!caps) return;
    g_engine->Print("Technique: %s, VS Version: %s, PS Version: %s, TwoSidedStencil: %s\n", caps->technique.c_str(),
                    caps->vertexShaderVersion.c_str(), caps->pixelShaderVersion.c_str(),
                    caps->twoSidedStencil ? "true" : "false");
}
void ConsoleFrame(ConsoleArg) {
    int front = 0, back = 0;
    g_sceneManager->GetFrameTimes(front, back);
    const float fps = g_engine->GetFps();
    g_engine->Print("All: %d, Game: %d, Front End: %d, Back End: %d\n", fps > 0 ? static_cast<int>(1000 / fps) : 0,
                    g_game->GetUpdateMillis(), front, back);
}
void ConsoleDrawDetail(ConsoleArg) {
    int calls = 0, triangles = 0, shadowFaces = 0;
    g_sceneManager->GetRenderStats(calls, triangles, shadowFaces);
    g_engine->Print("Draw Calls: %d, Triangles: %d, Shadow Faces: %d\n", calls, triangles, shadowFaces);
}

void ConsoleScreenshot(ConsoleArg) {
    std::string failure;
    if (!SaveScreenshotAndReport(&failure)) g_game->ShowNotice(failure.c_str());
}
// "where X Z" says where the ground point (X, Z) is drawn on the screen, for a script that clicks there.
void ConsoleWhere(ConsoleArg arg) {
    char* end = nullptr;
    const char* text = arg.text ? arg.text : "";
    const float x = std::strtof(text, &end);
    const bool gotX = end != text;
    const char* rest = end;
    const float z = std::strtof(rest, &end);
    auto* game = dynamic_cast<CGame*>(g_game);
    int sx = 0, sy = 0;
    if (!gotX || end == rest || !std::isfinite(x) || !std::isfinite(z)) g_engine->Print("Usage: where X Z\n");
    else if (!game || !game->ScreenPoint({x, 0.0f, z}, sx, sy)) g_engine->Print("Ground %g,%g is off the screen\n", x, z);
    else g_engine->Print("Ground %g,%g is at %d,%d on the screen\n", x, z, sx, sy);
}
// "condump" writes the console's text to .\Console.txt, for a bug report (or a script that reads the hints).
void ConsoleDump(ConsoleArg) {
    const char* text = g_console->GetContents();
    const std::string contents = text ? text : "";
    std::string failure;
    if (SafeWriteBytes(*g_fileSystem, kConsoleDumpPath, contents, &failure))
        g_engine->Print("Console written to %s\n", kConsoleDumpPath);
    else
        g_engine->Warning("%s\n", failure.c_str());
}

template <class T>
T* Find(const char* name) {
    return dynamic_cast<T*>(g_uiManager->FindUI(name));
}

// What the save file's recovery at start did, with each path as `path` gives it.
template <class Path>
std::string RecoveryText(const SaveRecovery& r, const Path& path) {
    const std::string save = path(kSavePath), backup = path(SaveBackupPath(r.backup)), aside = path(r.keptAside);
    if (!r.damaged) return save + " was missing or empty: your progress comes from its backup " + backup;
    if (r.backup > 0)
        return save + " could not be read: your progress comes from its backup " + backup + "; the damaged file is kept as " + aside;
    if (!r.keptAside.empty()) return save + " could not be read and no backup reads; the damaged file is kept as " + aside;
    return save + " could not be read and cannot be kept aside; it is read as far as it goes";
}

} // namespace

CGame::CGame() {
    m_light.enabled = true;
    m_light.color = {1, 1, 1, 1};
    m_light.direction = {0.4242641f, -0.5656855f, -0.7071068f, 0};
}

CGame::~CGame() = default;

void CGame::Init() {
    g_engine->Print("Initializing Game...\n");
    g_renderer->ApplyBrightness();
    SmallAllocInit();
    BuildDispatchTables();
    RegisterConsoleCommands();
    if (!CreateCamera()) {
        g_engine->Error("Failed to create camera\n");
        g_system->ErrorBox("Failed to create camera\n");
        return Quit();
    }
    const std::string keysProblem = m_keyInput.Load();
    if (!ReadGameOptions()) return;
    if (!BuildInterface()) return;
    if (!keysProblem.empty()) m_notices.Show(keysProblem); // once the notices window is there
    Show(g_uiManager->FindUI("Menu"), true);
    SetText(Find<Text>("GameVersion"), "Ver 1.0");
    m_state = GamePaused;
    m_mode = GameModeNone;
    g_sceneManager->SetLight(&m_light);
    RestoreDamagedSave();
    std::string cardsError;
    if (!m_ruleCards.Load(*g_fileSystem, cardsError))
        ShowNotice(("Cards.txt: " + cardsError + "; the cards it names may come again").c_str());
    RemoveStaleAnimations();
    m_lists.LoadParTimes();
    if (!BuildMissionLists(kSavePath)) g_engine->Error("Failed to load file: .\\Save.save");
    LoadItemModels();
    if (g_updateCheck) g_updateCheck->Start();
    g_engine->Print("Game initialized\n");
    g_system->ShowMouseCursor(true);
}

void CGame::RegisterConsoleCommands() {
    g_console->AddCommand("quit", ConsoleQuit, ConsoleArgKind::None);
    g_console->AddCommand("exit", ConsoleQuit, ConsoleArgKind::None);
    g_console->AddCommand("showfps", ConsoleShowFps, ConsoleArgKind::Integer);
    g_console->AddCommand("shader", ConsoleShader, ConsoleArgKind::None);
    g_console->AddCommand("frame", ConsoleFrame, ConsoleArgKind::None);
    g_console->AddCommand("drawdetail", ConsoleDrawDetail, ConsoleArgKind::None);
    g_console->AddCommand("screenshot", ConsoleScreenshot, ConsoleArgKind::None);
    g_console->AddCommand("autoplay", ConsoleAutoplay, ConsoleArgKind::String);
    g_console->AddCommand("framecap", ConsoleFrameCap, ConsoleArgKind::String);
    g_console->AddCommand("condump", ConsoleDump, ConsoleArgKind::None);
    g_console->AddCommand("where", ConsoleWhere, ConsoleArgKind::String);
}

bool CGame::CreateCamera() {
    m_camera = new CCameraView;
    int width = 800, height = 600;
    g_renderer->GetResolution(width, height);
    ViewRecord view;
    view.fieldOfView = std::numbers::pi_v<float> / 4;
    view.aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
    view.nearPlane = 1;
    view.farPlane = 1000;
    view.viewport = Viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0, 1};
    view.eye = {0, 300, std::tan(40 * kDegree) * 300 * 0.70710677f};
    view.target = {0, 0, 0};
    m_camera->SetView(view);
    m_camera->Reset();
    return true;
}

bool CGame::ReadGameOptions() {
    IFile* file = g_fileSystem->Open(kGameConfigPath, FileRead);
    if (!file) {
        g_engine->Error("Can't find file: .\\GameConfig.cfg\n");
        g_system->ErrorBox("Can't find file: .\\GameConfig.cfg\n");
        g_engine->Shutdown();
        return false;
    }
    ReadGameConfig(*file, m_options, m_helpShown);
    g_fileSystem->Close(file);
    return true;
}

bool CGame::BuildInterface() {
    if (!g_renderer->CreateFont("Tahoma", true, false)) {
        g_engine->Error("Failed to register \"Tahoma\" font\n");
        g_system->ErrorBox("Failed to register \"Tahoma\" font");
        Quit();
        return false;
    }
    IFileList* layouts = g_fileSystem->ListDirectory(".\\UIFiles", "XML");
    for (int i = 0; layouts && i < layouts->GetCount(); ++i) {
        const std::string path = std::string(".\\UIFiles\\") + layouts->GetEntry(i);
        if (!g_uiManager->LoadLayout(path.c_str())) {
            g_fileSystem->FreeList(layouts);
            g_engine->Error("Failed to create GUI: %s\n", path.c_str());
            g_system->ErrorBox("Failed to create GUI: %s\n", path.c_str());
            Quit();
            return false;
        }
    }
    g_fileSystem->FreeList(layouts);
    g_console->SetOutput(Find<Text>("ConsoleText"));
    BindControls();
    m_keyInput.ShowNames();
    return true;
}

void CGame::BindControls() {
    m_gameTimeText = Find<Text>("GameTimeText");
    m_bonusText = Find<Text>("GameBonusText");
    if (m_gameTimeText) m_clockColour = m_gameTimeText->GetColor();
    m_gameCarText = Find<Text>("GameCarText");
    m_mapTimeText = Find<Text>("MapTimeText");
    m_mapCarText = Find<Text>("MapCarText");
    m_lostText = Find<Text>("GameLostText");
    m_loseText = Find<Text>("LoseText");
    m_mapInfoText = Find<Text>("MapInfoText");
    m_recordText = Find<Text>("RecordText");
    m_timeEditBox = Find<EditBox>("TimeEditBox");
    m_carEditBox = Find<EditBox>("CarEditBox");
    m_notices.Bind();
    m_lists.Bind(&m_notices);
    m_load = g_uiManager->FindUI("Load");
    m_start = g_uiManager->FindUI("Start");
    m_gameWindow = g_uiManager->FindUI("Game");
    m_replaySign = g_uiManager->FindUI("ReplaySign");
    m_lostSign = g_uiManager->FindUI("LostSign");
    m_hintButton = g_uiManager->FindUI("GameHint");
    m_win = g_uiManager->FindUI("Win");
    m_lose = g_uiManager->FindUI("Lose");
    m_survival = g_uiManager->FindUI("Survival");
    m_edit = g_uiManager->FindUI("Edit");
    m_menu = g_uiManager->FindUI("Menu");
    m_progress = Find<Progress>("Progress");
    m_animationWindow = g_uiManager->FindUI("AnimationWindow");
    m_animationCancel = g_uiManager->FindUI("AnimationCancel");
    m_animationOk = g_uiManager->FindUI("AnimationOk");
    m_animationTitle = Find<Text>("AnimationTitle");
    m_animationText = Find<Text>("AnimationText");
    m_animationProgress = Find<Progress>("AnimationProgress");
    for (int i = 0; i < kHelpPanelCount; ++i)
        m_helpPanels[i] = g_uiManager->FindUI(kHelpPanelNames[i]);
    m_ruleCards.Bind();
}

void CGame::RestoreDamagedSave() {
    const SaveRecovery recovery = RecoverSaveFile(*g_fileSystem);
    // On the console with the program's paths; on the screen too, as the player knows the files: their
    // progress is not what they left.
    const auto program = [](const std::string& path) { return path; };
    const auto shown = [](const std::string& path) { return ShownPath(path.c_str()); };
    if (recovery.emptied) {
        g_engine->Print("%s\n", RecoveryText(recovery, program).c_str());
        m_notices.Show(RecoveryText(recovery, shown));
    }
    if (!recovery.damaged) return;
    g_engine->Print("%s\n", RecoveryText(recovery, program).c_str());
    m_notices.Show(RecoveryText(recovery, shown));
}

void CGame::Quit() {
    CancelAnimation(); // no partial file is left, and the sound is as the player set it
    if (g_updateCheck) g_updateCheck->Stop();
    if (g_gameEdit) g_gameEdit->QuitEditMode();
    m_backdrop.End();
    DestroyItems();
    ClearGameEvents();
    m_line.Clear();
    DestroyEntities();
    if (m_mapFile) {
        g_fileSystem->Close(m_mapFile);
        m_mapFile = nullptr;
    }
    ReleaseItemModels();
    delete m_camera;
    m_camera = nullptr;
    FreeDispatchTables();
    SmallAllocRelease();
    g_engine->Shutdown();
}

void CGame::ReleaseItemModels() {
    for (Model*& model : m_itemModels) {
        g_sceneManager->DeleteModel(model);
        model = nullptr;
    }
}

void CGame::LoadItemModels() {
    for (int i = 0; i < kItemModelCount; ++i) {
        m_itemModels[i] = g_sceneManager->CreateModel(kItemModelPaths[i]);
        if (!m_itemModels[i]) g_engine->Error("Failed to create model: %s\n", kItemModelPaths[i]);
    }
}

void CGame::ResetHelp() {
    for (bool& shown : m_helpShown)
        shown = false;
    // Kept at once, like the cards' own file: the help comes back at the next start too.
    SaveGameConfig();
    m_ruleCards.Reset(g_fileSystem);
}

void CGame::WriteHelpFlags(IFile* file) {
    if (!file) return;
    for (int i = 0; i < kHelpPanelCount; ++i)
        file->Printf("h%d %d\r\n", i, m_helpShown[i] ? 1 : 0);
}

void CGame::ResetProjection() {
    if (!m_camera) return;
    int width = 800, height = 600;
    g_renderer->GetResolution(width, height);
    const Vector3 eye = *m_camera->GetEye(), target = *m_camera->GetTarget();
    m_camera->Reset();
    ViewRecord view = *m_camera->GetViewRecord();
    view.fieldOfView = std::numbers::pi_v<float> / 4;
    view.aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
    view.nearPlane = 1;
    view.farPlane = 3000;
    view.viewport = Viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0, 1};
    view.eye = eye;
    view.target = target;
    m_camera->SetView(view);
}

const ViewRecord* CGame::GetCameraView() { return m_camera ? m_camera->GetViewRecord() : nullptr; }

void CGame::GetCameraPose(Vector3& position, Vector3& target) {
    if (!m_camera) return;
    position = *m_camera->GetEye();
    target = *m_camera->GetTarget();
}

void CGame::SetCameraPose(const Vector3& position, const Vector3& target) {
    if (!m_camera) return;
    m_camera->SetEye(position);
    m_camera->SetTarget(target);
}

void CGame::SetState(int state) {
    if (state == GamePaused && g_sound->GetSourceState(m_musicSource) == SourcePlaying) g_sound->Pause(m_musicSource);
    if (state == GameWorking && g_sound->GetSourceState(m_musicSource) == SourcePaused)
        g_sound->Play(m_musicSource, true);
    m_state = state;
}

void CGame::ShowSurvival() {
    Show(m_survival, true);
    Show(m_menu, false);
    RefreshMissionLists();
}

void CGame::ShowEditor() {
    StopBackdrop();
    if (!g_gameEdit->StartEditMode()) return;
    g_gameEdit->EnterEditState();
    // Showing the window empties its boxes: what they held comes back, and a new map starts with a time and
    // an order a first mission might have, so that Test run works at once.
    ShowEditorKeepingItsBoxes();
    if (m_timeEditBox && (!m_timeEditBox->GetText() || !*m_timeEditBox->GetText())) m_timeEditBox->SetText(kEditorDefaultMinutes);
    if (m_carEditBox && (!m_carEditBox->GetText() || !*m_carEditBox->GetText())) m_carEditBox->SetText(kEditorDefaultCars);
    Show(m_menu, false);
}

void CGame::RefreshMissionLists() {
    g_fileSystem->Rescan();
    BuildMissionLists(kSavePath);
}

bool CGame::SaveRecords(const char* path) {
    std::string failure;
    const bool saved = std::strcmp(path, kSavePath) == 0
                           ? SaveProgress(*g_fileSystem, m_records, &failure)
                           : SafeWriteFile(*g_fileSystem, path, [this](IFile& file) { return m_records.Write(file); }, &failure);
    if (!saved) ShowNotice(failure.c_str());
    return saved;
}

void CGame::ShowNotice(const char* message) {
    if (message) m_notices.Show(message);
}

bool CGame::BuildMissionLists(const char* path) {
    if (IFile* file = g_fileSystem->Open(path, FileRead)) {
        m_records.Read(*file);
        g_fileSystem->Close(file);
    }
    return m_lists.Build(m_records, *g_fileSystem);
}

void CGame::ShowParResult() {
    const Replay& run = m_run.Recording();
    // Pars and marks are the official missions' own: a custom run never earns or shows them.
    m_lists.ShowParResult(run.mission, m_editorTest || !m_official, m_mode, m_clock, m_carsBuilt, run.hints);
    // Marks are earned by playing a mission, not by watching one or testing a map in the editor.
    const bool earns = m_mode == GameModeNormal && m_official && !m_editorTest && !m_run.Watching() && m_carsBuilt >= m_carTarget;
    const WonRun won{m_clock, static_cast<int>(run.clicks.size()), m_losses.Total(), run.hints, run.autoplay};
    m_lists.AwardMarks(earns ? run.mission : std::string(), won, *g_fileSystem);
}

void CGame::SetGameSpeed(int speed) {
    m_run.SetSpeed(speed);
    ShowGameSpeed();
}

// The interface marks the chosen speed; showing the top bar shows all its children, so it is asked again then.
void CGame::ShowGameSpeed() {
    if (g_script) {
        char call[48];
        std::snprintf(call, sizeof call, "if ShowGameSpeed then ShowGameSpeed(%d) end", m_run.Speed());
        g_script->DoString(call);
    }
}

void CGame::AddTime(int seconds) {
    m_clock += seconds;
    for (int i = 0; i < m_line.startCount; ++i)
        m_line.startNodes[i]->AdjustTimer(seconds);
}

void CGame::ShowHelp(int panel) {
    // A replay and the menus' backdrop play through without cards.
    if (!m_options.help || panel < 0 || panel >= kHelpPanelCount || m_helpShown[panel] || m_run.Watching() ||
        m_backdrop.Running())
        return;
    m_cards.Want(panel);
    ShowDueCard();
}

void CGame::ShowDueCard() {
    if (m_state != GameWorking || m_celebrationEnd > 0 || m_cards.OnScreen()) return;
    if (!m_options.help || m_run.Watching() || m_backdrop.Running()) return;
    const float now = static_cast<float>(m_run.GameTime());
    const int panel = m_cards.TakeDuePanel(now);
    if (panel >= 0) return ShowPanel(panel);
    if (!m_ruleCards.Waiting() || !m_cards.RuleCardDue(now)) return;
    if (!m_ruleCards.ShowWaiting(g_fileSystem)) return;
    m_cards.Showing(m_ruleCards.Window(), now, true);
    m_state = GamePaused;
}

void CGame::ShowPanel(int panel) {
    if (m_helpShown[panel]) return;
    // Kept as seen the moment it is shown: a program that ends now does not bring it back.
    m_helpShown[panel] = true;
    SaveGameConfig();
    Show(m_helpPanels[panel], true);
    m_cards.Showing(m_helpPanels[panel], static_cast<float>(m_run.GameTime()));
    // The mode's card opens the mission and stops its music; a part's card lets the music play on.
    if (panel == kHelpNormalPanel || panel == kHelpSurvivalPanel) SetState(GamePaused);
    else m_state = GamePaused;
}

void CGame::SaveGameConfig() {
    std::string failure;
    if (!SafeWriteFile(*g_fileSystem, kGameConfigPath, [this](IFile& f) { return WriteGameConfig(f, m_options, m_helpShown); },
                       &failure))
        ShowNotice(failure.c_str());
}

void CGame::OnItemAdded(CItem* item) {
    m_items.push_back(item);
    m_ruleCards.PartOnFloor();
    if (item->kind >= 0 && item->kind < kItemKindCount) {
        ++m_typeCounts[item->kind];
        ShowHelp(item->kind);
    }
}

void CGame::OnItemRemoved(CItem* item) {
    m_hint.Forget(item);
    if (item->kind >= 0 && item->kind < kItemKindCount) --m_typeCounts[item->kind];
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == item) {
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
}

void CGame::OnItemTypeChanged(int oldType, int newType) {
    if (oldType >= 0 && oldType < kItemKindCount) --m_typeCounts[oldType];
    if (newType >= 0 && newType < kItemKindCount) {
        ++m_typeCounts[newType];
        ShowHelp(newType);
    }
}

int CGame::CreateEffectSource(const char* soundPath) {
    if (m_backdrop.Running()) return -1; // the menus' backdrop is silent
    for (const auto& [path, sound] : m_effects)
        if (soundPath && path == soundPath) return g_sound->CreateSource(sound);
    return -1;
}

int CGame::ChooseRawPart(int index) {
    // Fresh for each part, but from the run's seed and the game time, so a replay draws the same parts.
    GameSeed(m_run.Seed() + static_cast<uint32_t>(m_run.GameTime()) * 2654435761u);
    const int a = m_line.assemblyCount;
    int candidates[3];
    int count = 0;
    if (m_typeCounts[ItemCarBody] < a && m_typeCounts[ItemArmor] < a) candidates[count++] = ItemArmor;
    if (m_typeCounts[ItemMotor] < a && m_typeCounts[ItemCrucible] < a) candidates[count++] = ItemCrucible;
    if (m_typeCounts[ItemMisc] < a) candidates[count++] = ItemMisc;
    int& last = m_lastRawPart[index >= 0 && index < kMaxStartNodes ? index : 0];
    if (count > 0) {
        last = -1;
        return candidates[GameRand() % count];
    }
    int result;
    switch (last) {
    case ItemArmor: {
        const int choices[] = {ItemMisc, ItemCrucible};
        result = choices[GameRand() % 2];
        break;
    }
    case ItemCrucible: {
        const int choices[] = {ItemArmor, ItemMisc};
        result = choices[GameRand() % 2];
        break;
    }
    case ItemMisc: {
        const int choices[] = {ItemArmor, ItemCrucible};
        result = choices[GameRand() % 2];
        break;
    }
    default: {
        const int choices[] = {ItemArmor, ItemCrucible, ItemMisc};
        result = choices[GameRand() % 3];
    }
    }
    last = result;
    return result;
}

// Showing a window empties its edit boxes; the editor's time, car target and map name must outlive a test
// run, or the next Save would find them empty.
void CGame::ShowEditorKeepingItsBoxes() {
    static constexpr const char* kBoxes[] = {"TimeEditBox", "CarEditBox", "EditName"};
    std::string kept[std::size(kBoxes)];
    EditBox* boxes[std::size(kBoxes)] = {};
    for (size_t i = 0; i < std::size(kBoxes); ++i) {
        boxes[i] = g_uiManager ? dynamic_cast<EditBox*>(g_uiManager->FindUI(kBoxes[i])) : nullptr;
        if (boxes[i] && boxes[i]->GetText()) kept[i] = boxes[i]->GetText();
    }
    Show(m_edit, true);
    for (size_t i = 0; i < std::size(kBoxes); ++i)
        if (boxes[i]) boxes[i]->SetText(kept[i].c_str());
}

void CGame::Show(UI* window, bool visible) {
    if (window) window->SetVisible(visible);
}

void CGame::SetText(Text* text, const char* value) {
    if (text) text->SetText(value);
}

void CGame::ShowClock() {
    char text[16];
    std::snprintf(text, sizeof text, "%.2d:%.2d", m_clock / 60, m_clock % 60);
    SetText(m_gameTimeText, text);
    // The last ten seconds are red.
    const int left = m_mode == GameModeSurvival ? m_clock : m_mode == GameModeNormal ? m_timeLimit - m_clock : kLastSeconds + 1;
    if (m_gameTimeText) m_gameTimeText->SetColor(left <= kLastSeconds ? kClockRed : m_clockColour);
}

void CGame::ShowCars() {
    char text[16];
    std::snprintf(text, sizeof text, "%.2d", m_carsBuilt);
    SetText(m_gameCarText, text);
    // Parts lost, under the cars: only once there are some.
    SetText(m_lostText, LostPartsLine(m_losses.Total()).c_str());
    Show(m_lostSign, m_losses.Total() > 0);
}

void CGame::OnItemLost(int itemKind, int nodeKind, float x, float z) {
    if (m_backdrop.Running()) return; // the menus' run is nobody's
    m_losses.Add(itemKind, nodeKind);
    m_lossMarks.Add(x, z, MarkClock());
    m_ruleCards.PartLost(itemKind, nodeKind);
    ShowCars();
}

std::string CGame::MissionName() const {
    const char* name = m_mapInfoText ? m_mapInfoText->GetText() : nullptr;
    return name ? name : "";
}

std::string CGame::RowName(List* list) const {
    const char* name = list ? list->GetItemText(m_row, 1) : nullptr;
    return name ? name : "";
}

// --- Custom missions: pasted codes and deletion ----------------------------------------------------------------


namespace {

// The mission code on the clipboard as map bytes, or the reason it is refused.
std::string ReadClipboardCode(std::string& bytes) {
    std::string clip, error;
    if (!g_system || !g_system->GetClipboardText(clip) || clip.empty())
        return "The clipboard is empty. Copy a mission code first (the editor's Copy code makes one).";
    if (!ReadMissionCode(clip, bytes, error)) return MissionCodeRefusal(error);
    return "";
}

} // namespace

std::string CGame::CheckPastedCode() {
    m_checkedCode.clear();
    std::string bytes;
    const std::string refused = ReadClipboardCode(bytes);
    // The map added is the one checked here, whatever the clipboard holds by the time the player names it.
    if (refused.empty()) m_checkedCode = std::move(bytes);
    return refused;
}

std::string CGame::AddPastedMission(const char* name) {
    std::string bytes = m_checkedCode;
    if (bytes.empty()) {
        const std::string refused = ReadClipboardCode(bytes);
        if (!refused.empty()) return refused;
    }
    std::string mapName = TypedMissionName(name ? name : "");
    while (!mapName.empty() && mapName.back() == ' ') mapName.pop_back();
    while (!mapName.empty() && mapName.front() == ' ') mapName.erase(mapName.begin());
    std::vector<std::string> existing;
    for (List* list : {m_lists.Normal(), m_lists.Survival()})
        for (int row = 0; list && row < list->GetItemCount(); ++row)
            if (const char* text = list->GetItemText(row, 1)) existing.push_back(text);
    // The editor's rules for a map's name; the code's own time and cars were checked with the map.
    std::string message = CheckMapForSave(mapName, "1", "1", existing);
    if (message == "-") return "Give the mission a name";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    if (!message.empty()) return message;
    const std::string path = std::string(kCustomMapFolder) + "\\" + mapName + ".fct";
    std::string failure;
    if (!SafeWriteBytes(*g_fileSystem, path.c_str(), bytes, &failure)) return failure;
    m_checkedCode.clear();
    g_engine->Print("Mission added from a code: %s\n", mapName.c_str());
    RefreshMissionLists();
    return "";
}

void CGame::ForgetResults(const std::string& name) {
    // Both are kept by name, so a custom map that shares an official mission's name (saved before such names
    // were refused) leaves them to the official mission.
    for (int r = 0; m_lists.Normal() && r < m_lists.Normal()->GetItemCount(); ++r) {
        const char* type = m_lists.Normal()->GetItemText(r, 2);
        const char* other = m_lists.Normal()->GetItemText(r, 1);
        if (type && other && std::string(type) == "Official" && name == other) return;
    }
    g_fileSystem->RemoveFile(ReplayPath(name, GameModeNormal).c_str());
    g_fileSystem->RemoveFile(ReplayPath(name, GameModeSurvival).c_str());
    if (m_records.records.erase(name) > 0) SaveRecords(kSavePath);
    RecordMarks marks;
    std::string error;
    std::string failure;
    if (LoadRecordMarks(*g_fileSystem, marks, error) && marks.Forget(name) && !SaveRecordMarks(*g_fileSystem, marks, &failure))
        ShowNotice(failure.c_str());
}

bool CGame::DeleteCustomMission(int row) {
    if (!m_lists.Normal() || row < 0 || row >= m_lists.Normal()->GetItemCount()) return false;
    const char* type = m_lists.Normal()->GetItemText(row, 2);
    const char* text = m_lists.Normal()->GetItemText(row, 1);
    if (!type || std::string(type) != "Custom" || !text) return false; // official missions stay
    const std::string name = text;
    const std::string path = std::string(kCustomMapFolder) + "\\" + name + ".fct";
    if (!g_fileSystem->RemoveFile(path.c_str())) {
        g_engine->Warning("Cannot delete %s\n", path.c_str());
        return false;
    }
    // Its best runs and records go with it: a new mission of the same name starts afresh.
    ForgetResults(name);
    g_engine->Print("Mission deleted: %s\n", name.c_str());
    RefreshMissionLists();
    return true;
}

} // namespace th
