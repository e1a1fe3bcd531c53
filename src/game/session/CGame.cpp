// The game session's start-up and shutdown, its state, the camera, the records and mission lists, and the
// simulation's callbacks, each handed to the run (and the part that answers it).
#include "game/session/CGame.h"
#include "game/session/screens/ConsoleCommands.h"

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
#include "game/editor/IGameEdit.h"
#include "game/objects/CCameraView.h"
#include "game/objects/GameRandom.h"
#include "game/progress/SaveBackups.h"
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

// The position in this table is the index in m_itemModels, as LoadItemModels pairs them by number;
// reordering the paths changes which model each index gives.
constexpr const char* kItemModelPaths[kItemModelCount] = {
    ".\\Entity\\Crucible\\Crucible.mdl", ".\\Entity\\Armor\\Armor.mdl",     ".\\Entity\\Misc\\Misc.mdl",
    ".\\Entity\\Motor\\Motor.mdl",       ".\\Entity\\CarBody\\CarBody.mdl", ".\\Entity\\Car\\Car.mdl",
    ".\\Entity\\RedCar\\RedCar.mdl",
};
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

// What the save file's recovery at start did, with each path as `path` gives it.
template <class Path>
std::string RecoveryText(const SaveRecovery& r, const Path& path) {
    // All three paths go through `path` first, so the same sentences serve the console and the
    // player's window. The cases below depend on their order: not damaged is answered first, then
    // damaged with a backup (a number above 0), then damaged with only the kept file.
    const std::string save = path(kSavePath), backup = path(SaveBackupPath(r.backup)), aside = path(r.keptAside);
    if (!r.damaged) return save + " was missing or empty: your progress comes from its backup " + backup;
    if (r.backup > 0)
        return save + " could not be read: your progress comes from its backup " + backup + "; the damaged file is kept as " +
               aside;
    if (!r.keptAside.empty()) return save + " could not be read and no backup reads; the damaged file is kept as " + aside;
    return save + " could not be read and cannot be kept aside; it is read as far as it goes";
}

} // namespace

// The light's direction has length 1: it is (3, -4, -5) divided by the square root of 50, about
// 7.071.
CGame::CGame() {
    m_light.enabled = true;
    m_light.color = {1, 1, 1, 1};
    m_light.direction = {0.4242641f, -0.5656855f, -0.7071068f, 0};
}

// Frees neither the camera nor the item models, which are held by plain pointers; Quit gives them
// back and has to run before.
CGame::~CGame() = default;

// Brings the session up in an order later steps lean on: camera, keys, options, interface, then
// the save and the lists. A step that fails has already asked the engine to shut down, so Init
// just returns and the rest is not set up.
void CGame::Init() {
    g_engine->Print("Initializing Game...\n");
    g_renderer->ApplyBrightness();
    SmallAllocInit();
    BuildDispatchTables();
    RegisterSessionCommands(*g_console);
    if (!CreateCamera()) {
        g_engine->Error("Failed to create camera\n");
        g_system->ErrorBox("Failed to create camera\n");
        return Quit();
    }
    // Loaded ahead of BuildInterface, which ends by showing the keys' names; a problem is kept as
    // text until a window can show it.
    const std::string keysProblem = m_parts.keyInput.Load();
    if (!ReadGameOptions()) return;
    if (!BuildInterface()) return;
    if (!keysProblem.empty()) m_parts.notices.Show(keysProblem); // once the notices window is there
    m_parts.windows.Show(SessionWindows::Menu, true);
    if (auto* version = FindWidget<Text>("GameVersion")) version->SetText("Ver 1.0");
    m_state = GamePaused;
    m_parts.play.SetMode(GameModeNone);
    g_sceneManager->SetLight(&m_light);
    // Must come before BuildMissionLists, which reads the records from the same path and would
    // otherwise read the damaged file.
    RestoreDamagedSave();
    std::string cardsError;
    // An unreadable list of seen cards is no reason to stop: the player is told and the start goes
    // on.
    if (!m_parts.help.LoadSeen(cardsError))
        ShowNotice(("Cards.txt: " + cardsError + "; the cards it names may come again").c_str());
    m_parts.animation.RemoveStaleFiles();
    m_parts.lists.LoadParTimes();
    if (!BuildMissionLists(kSavePath)) g_engine->Error("Failed to load file: .\\Save.save");
    LoadItemModels();
    if (g_updateCheck) g_updateCheck->Start();
    g_engine->Print("Game initialized\n");
    g_system->ShowMouseCursor(true);
}

// The session owns the camera made here until Quit deletes it.
bool CGame::CreateCamera() {
    m_camera = new CCameraView;
    int width = 800, height = 600;
    g_renderer->GetResolution(width, height);
    ViewRecord view;
    view.fieldOfView = std::numbers::pi_v<float> / 4;
    // A window of height 0 gets the aspect 1 instead of a division by zero.
    view.aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
    view.nearPlane = 1;
    view.farPlane = 1000;
    view.viewport = Viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0, 1};
    // The tangent of 40 degrees is about 0.839, so z is 0.839 * 300 * 0.7071, about 178. From (0,
    // 300, 178) the origin is about 349 away, well inside the far plane.
    view.eye = {0, 300, std::tan(40 * kDegree) * 300 * 0.70710677f};
    view.target = {0, 0, 0};
    m_camera->SetView(view);
    m_camera->Reset();
    return true;
}

// The options file is required: without it the start ends here, while a missing Config.cfg only
// makes ReadConfigFile return false.
bool CGame::ReadGameOptions() {
    IFile* file = g_fileSystem->Open(kGameConfigPath, FileRead);
    if (!file) {
        g_engine->Error("Can't find file: .\\GameConfig.cfg\n");
        g_system->ErrorBox("Can't find file: .\\GameConfig.cfg\n");
        g_engine->Shutdown();
        return false;
    }
    m_parts.help.ReadConfig(*file);
    g_fileSystem->Close(file);
    return true;
}

// Loads the font, then every layout, and only then looks widgets up and binds the parts, since the
// widgets come from the layouts. The first font or layout that fails ends the start through Quit.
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
            // The list is freed before the messages; `path` is a string of its own and stays valid
            // for them.
            g_fileSystem->FreeList(layouts);
            g_engine->Error("Failed to create GUI: %s\n", path.c_str());
            g_system->ErrorBox("Failed to create GUI: %s\n", path.c_str());
            Quit();
            return false;
        }
    }
    g_fileSystem->FreeList(layouts);
    g_console->SetOutput(FindWidget<Text>("ConsoleText"));
    BindControls();
    m_parts.keyInput.ShowNames();
    return true;
}

// Notices are bound before the lists, which are handed a pointer to them. Both live in m_parts, so
// the pointer holds as long as the session does.
void CGame::BindControls() {
    m_parts.windows.Bind();
    m_parts.notices.Bind();
    m_parts.lists.Bind(&m_parts.notices);
    m_parts.animation.Bind();
    m_parts.help.Bind();
}

// Says nothing when the save was in order. It shows notices, so it may run only after
// BindControls.
void CGame::RestoreDamagedSave() {
    const SaveRecovery recovery = RecoverSaveFile(*g_fileSystem);
    // On the console with the program's paths; on the screen too, as the player knows the files: their
    // progress is not what they left.
    const auto program = [](const std::string& path) { return path; };
    const auto shown = [](const std::string& path) { return ShownPath(path.c_str()); };
    if (recovery.emptied) {
        g_engine->Print("%s\n", RecoveryText(recovery, program).c_str());
        m_parts.notices.Show(RecoveryText(recovery, shown));
    }
    if (!recovery.damaged) return;
    g_engine->Print("%s\n", RecoveryText(recovery, program).c_str());
    m_parts.notices.Show(RecoveryText(recovery, shown));
}

// Takes the session down from the outside in: what is running stops first, then items, events and
// entities go, then models and camera, and the allocator and the engine come last. Init and
// BuildInterface also call it when a start fails, so it has to cope with a session that is only
// partly built.
void CGame::Quit() {
    CancelAnimation(); // no partial file is left, and the sound is as the player set it
    if (g_updateCheck) g_updateCheck->Stop();
    if (g_gameEdit) g_gameEdit->QuitEditMode();
    m_parts.backdrop.Stop(nullptr);
    m_parts.play.DestroyItems();
    ClearGameEvents();
    m_parts.play.Line().Clear();
    DestroyEntities();
    m_parts.loader.Close();
    ReleaseItemModels();
    delete m_camera;
    // Cleared because the camera methods take a null pointer to mean that there is no camera.
    m_camera = nullptr;
    FreeDispatchTables();
    SmallAllocRelease();
    g_engine->Shutdown();
}

// The loop variable refers to the slot itself, so each entry of the array is cleared and no
// pointer to a deleted model is left behind.
void CGame::ReleaseItemModels() {
    for (Model*& model : m_itemModels) {
        g_sceneManager->DeleteModel(model);
        model = nullptr;
    }
}

// Overwrites the slots without freeing what they hold, so a reload needs ReleaseItemModels first.
// A model that fails is logged and leaves a null slot, and the others are still loaded.
void CGame::LoadItemModels() {
    for (int i = 0; i < kItemModelCount; ++i) {
        m_itemModels[i] = g_sceneManager->CreateModel(kItemModelPaths[i]);
        if (!m_itemModels[i]) g_engine->Error("Failed to create model: %s\n", kItemModelPaths[i]);
    }
}

void CGame::ResetHelp() { m_parts.help.Reset(); }

void CGame::WriteHelpFlags(IFile* file) {
    if (file) m_parts.help.WriteFlags(*file);
}

// Sets up the projection again for the current resolution and leaves the camera where it stands.
void CGame::ResetProjection() {
    if (!m_camera) return;
    int width = 800, height = 600;
    g_renderer->GetResolution(width, height);
    // Copied by value, since the getters return pointers and Reset comes before the pose is put
    // back.
    const Vector3 eye = *m_camera->GetEye(), target = *m_camera->GetTarget();
    m_camera->Reset();
    ViewRecord view = *m_camera->GetViewRecord();
    view.fieldOfView = std::numbers::pi_v<float> / 4;
    view.aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
    view.nearPlane = 1;
    // Three times as far as the 1000 CreateCamera starts with.
    view.farPlane = 3000;
    view.viewport = Viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0, 1};
    view.eye = eye;
    view.target = target;
    m_camera->SetView(view);
}

const ViewRecord* CGame::GetCameraView() { return m_camera ? m_camera->GetViewRecord() : nullptr; }

// Without a camera both arguments stay as they were, so the caller should give them a value
// beforehand.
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

// The music follows only the change to paused or working; other states leave it as it is. Code
// that must stop the factory but not the music sets m_state directly, as ShowDueCard does.
void CGame::SetState(int state) {
    if (state == GamePaused) m_parts.sound.HoldMusic();
    if (state == GameWorking) m_parts.sound.ResumeMusic();
    m_state = state;
}

void CGame::ShowSurvival() {
    m_parts.windows.Show(SessionWindows::Survival, true);
    m_parts.windows.Show(SessionWindows::Menu, false);
    RefreshMissionLists();
}

// The backdrop is stopped before the editor is asked, so it is down even when StartEditMode
// refuses; the menu is hidden only once editing has begun.
void CGame::ShowEditor() {
    StopBackdrop();
    if (!g_gameEdit->StartEditMode()) return;
    g_gameEdit->EnterEditState();
    // Showing the window empties its boxes: what they held comes back, and a new map starts with a time and
    // an order a first mission might have, so that Test run works at once.
    m_parts.windows.ShowEditorKeepingItsBoxes();
    m_parts.windows.FillEmptyEditorBoxes();
    m_parts.windows.Show(SessionWindows::Menu, false);
}

// Rescan comes first so that the lists are built from the files as they are on disk now.
void CGame::RefreshMissionLists() {
    g_fileSystem->Rescan();
    BuildMissionLists(kSavePath);
}

// The player's own save goes through SaveProgress, any other path through a plain safe write of
// the same records. The path is compared as text and must not be null; another spelling of the
// save's path would take the second way.
bool CGame::SaveRecords(const char* path) {
    std::string failure;
    const bool saved = std::strcmp(path, kSavePath) == 0
                           ? SaveProgress(*g_fileSystem, m_parts.records, &failure)
                           : SafeWriteFile(
                                 *g_fileSystem, path, [this](IFile& file) { return m_parts.records.Write(file); }, &failure);
    if (!saved) ShowNotice(failure.c_str());
    return saved;
}

void CGame::ShowNotice(const char* message) {
    if (message) m_parts.notices.Show(message);
}

// A file that does not open is no failure here: the records in memory stay and the lists are built
// from them. The result is that of Build alone.
bool CGame::BuildMissionLists(const char* path) {
    if (IFile* file = g_fileSystem->Open(path, FileRead)) {
        m_parts.records.Read(*file);
        g_fileSystem->Close(file);
    }
    return m_parts.lists.Build(m_parts.records, *g_fileSystem);
}

// Reads the run, the loader and the losses as they stand, so it has to be called before the
// mission's counters are reset or another map is loaded.
EndedRun CGame::EndedNow() const {
    EndedRun ended;
    ended.mode = m_parts.play.Mode();
    ended.listName = MissionLists::RowName(m_parts.lists.Of(m_parts.play.Mode()), m_row);
    // Pars and marks are the official missions' own: a custom run never earns or shows them.
    ended.official = m_official && HasMission(m_parts.play.Purpose());
    // A custom run carries -1, so its row number cannot be taken for an official mission's: custom
    // row 4 gives -1, official row 4 gives 4.
    ended.officialRow = m_official ? m_row : -1;
    ended.mapChecksum = m_parts.loader.Checksum();
    ended.clock = m_parts.play.Clock(), ended.cars = m_parts.play.CarsBuilt(), ended.carTarget = m_parts.play.CarTarget(),
    ended.lost = m_parts.losses.Total();
    ended.replay = PlaysBack(m_parts.play.Purpose());
    // Records and marks come from playing a mission, not from watching one or testing a map in the editor.
    ended.keepsRecords = KeepsRecords(m_parts.play.Purpose());
    ended.earnsMarks = EarnsGoals(m_parts.play.Purpose());
    return ended;
}

void CGame::ShowParResult(const WinLines& lines) {
    m_parts.windows.SetRecordLine(lines.record);
    m_parts.lists.ShowWinLines(lines.par, lines.marks);
    if (lines.marksChanged) m_parts.lists.MarksEarned();
}

// What is shown is read back from the run's timing, so the mark follows the speed in force and not
// the number asked for.
void CGame::SetGameSpeed(int speed) {
    m_parts.play.Timing().SetSpeed(speed);
    ShowGameSpeed();
}

// The interface marks the chosen speed; showing the top bar shows all its children, so it is asked again then.
void CGame::ShowGameSpeed() {
    if (g_script) {
        // The text is 41 characters without the number, so 48 bytes hold a speed of up to six
        // digits and the terminating zero; snprintf cuts anything longer. The script tests for its
        // function first, so an interface without one is no error.
        char call[48];
        std::snprintf(call, sizeof call, "if ShowGameSpeed then ShowGameSpeed(%d) end", m_parts.play.Timing().Speed());
        g_script->DoString(call);
    }
}

void CGame::AddTime(int seconds) { m_parts.play.AddTime(seconds); }

// Want takes the request and tells whether to look at the queue at once; the card that then comes
// is the one that is due, which need not be this panel.
void CGame::ShowHelp(int panel) {
    if (m_parts.help.Want(panel, ShowsCards(ActiveRun().Purpose()))) ShowDueCard();
}

void CGame::ShowDueCard() {
    const float now = static_cast<float>(m_parts.play.Timing().GameTime());
    // A card may come only while the factory works and no win is being celebrated; the answer
    // tells how much to hold.
    switch (m_parts.help.ShowDue(m_state == GameWorking && m_celebrationEnd == 0, ShowsCards(ActiveRun().Purpose()), now)) {
    case HelpCards::Hold::None:
        break;
    case HelpCards::Hold::Factory:
        // Set directly and not through SetState, which would hold the music too.
        m_state = GamePaused;
        break;
    case HelpCards::Hold::FactoryAndMusic:
        SetState(GamePaused);
        break;
    }
}

// The run is told of every item, seen or not. For a run the player sees, the help rules hear of
// each part, but a help panel is asked for only when the run's answer is true.
void CGame::OnItemAdded(CItem* item) {
    FactoryRun& run = ActiveRun();
    const bool known = run.OnItemAdded(item);
    if (!IsSeen(run.Purpose())) return;
    m_parts.help.Rules().PartOnFloor();
    if (known) ShowHelp(item->kind);
}

void CGame::OnItemRemoved(CItem* item) {
    // The hint drops the item before the run handles its removal, so it does not go on pointing at
    // an item that is gone.
    m_parts.hint.Forget(item);
    ActiveRun().OnItemRemoved(item);
}

void CGame::OnItemTypeChanged(int oldType, int newType) {
    if (ActiveRun().OnItemTypeChanged(oldType, newType)) ShowHelp(newType);
}

int CGame::CreateEffectSource(const char* soundPath) {
    if (!PlaysSound(ActiveRun().Purpose())) return -1; // the menus' backdrop is silent
    return m_parts.sound.CreateEffectSource(soundPath);
}

int CGame::ChooseRawPart(int index) { return ActiveRun().ChooseRawPart(index); }

void CGame::ShowClock() {
    // In survival the clock itself is the time left; in a normal mission it counts up, so a limit
    // of 300 at clock 290 leaves 10. Other modes have no limit and get one more than kLastSeconds,
    // which keeps them out of the last seconds.
    const int left = m_parts.play.Mode() == GameModeSurvival ? m_parts.play.Clock()
                     : m_parts.play.Mode() == GameModeNormal ? m_parts.play.TimeLimit() - m_parts.play.Clock()
                                                             : kLastSeconds + 1;
    m_parts.windows.ShowClock(m_parts.play.Clock(), left);
}

void CGame::ShowCars() { m_parts.windows.ShowCars(m_parts.play.CarsBuilt(), m_parts.losses.Total()); }

// The loss is added before ShowCars, which reads the total, so the display already counts this
// item. The cross is stamped with the overlay's clock, not the mission's.
void CGame::OnItemLost(int itemKind, int nodeKind, float x, float z) {
    if (!IsSeen(ActiveRun().Purpose())) return; // the menus' run is nobody's
    m_parts.losses.Add(itemKind, nodeKind);
    m_parts.lossCrosses.Add(x, z, m_parts.animation.OverlayClock());
    m_parts.help.Rules().PartLost(itemKind, nodeKind);
    ShowCars();
}

} // namespace th
