// The game session's façade (game/session): IGame over the parts the session is cut into. It keeps the state
// machine (working, paused, loading, editing), start-up and shutdown, and the flow of a mission from one part
// to the next (open, load, start, win or lose, stop, restart, the next one); each job with state of its own
// is a part it holds: the player's run (run/FactoryRun, with its RunPurpose) and its loading
// (run/MissionLoader), the outcome (outcome/RunOutcome), the view (view/), the keys (input/), the windows,
// cards and sound (screens/), the export (export/), custom missions (custom/), the mission lists and the
// menus' backdrop with its own run. Included by the session's own files, the wiring, the tools that play
// missions and tests; everybody else uses IGame.
#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

#include "game/editor/EditorHost.h"
#include "game/maps/MapFile.h"
#include "game/maps/MissionLine.h"
#include "game/objects/CCameraView.h"
#include "game/objects/CItem.h"
#include "game/progress/KeyBindings.h"
#include "game/progress/Records.h"
#include "game/progress/Replay.h"
#include "game/progress/Settings.h"
#include "game/session/CardQueue.h"
#include "game/session/HintOverlay.h"
#include "game/session/IGame.h"
#include "game/session/LossCrosses.h"
#include "game/session/MenuBackdrop.h"
#include "game/session/MissionLists.h"
#include "game/session/Notices.h"
#include "game/session/RuleCards.h"
#include "game/session/TurnPointLook.h"
#include "game/session/custom/CustomMissions.h"
#include "game/session/export/AnimationHost.h"
#include "game/session/export/AnimationSession.h"
#include "game/session/input/KeyInput.h"
#include "game/session/outcome/RunOutcome.h"
#include "game/session/run/FactoryRun.h"
#include "game/session/run/LossTally.h"
#include "game/session/run/MissionLoader.h"
#include "game/session/run/RunClock.h"
#include "game/session/screens/HelpCards.h"
#include "game/session/screens/SessionAudio.h"
#include "game/session/screens/SessionWindows.h"
#include "game/session/view/CameraScroll.h"
#include "game/session/view/FactoryOverlay.h"
#include "game/session/view/MapFraming.h"
#include "game/session/view/MinimapPicture.h"
#include "game/session/view/PointerPick.h"
#include "game/strategy/Steering.h"
#include "render/RenderTypes.h"
#include "scene/SceneTypes.h"

namespace th {

class EditBox;
class IFile;
class List;
class Model;
class Progress;
class Text;
class UI;

inline constexpr int kItemModelCount = 7;
inline constexpr int kSurvivalBonus = 10;
inline constexpr float kCelebrationMs = 1300; // the win burst and chime before the Win window

class CGame final : public IGame, private RunSignals, private AnimationHost, private EditorHost {
public:
    CGame();
    ~CGame() override;

    void Init() override;
    void Quit() override;
    void StopMission() override;
    void RestartMission() override;
    void NextMission() override;
    void RefreshMissionLists() override;
    void ReleaseItemModels() override;
    void LoadItemModels() override;
    GameOptions& GetGameOptions() override { return m_options; }
    void ResetHelp() override;
    void WriteHelpFlags(IFile* file) override;
    void ResetProjection() override;
    void Update(float time) override;
    bool SaveRecords(const char* path) override;
    bool BuildMissionLists(const char* path) override;
    bool OpenMission(int row) override;
    const ViewRecord* GetCameraView() override;
    void GetCameraPose(Vector3& position, Vector3& target) override;
    void SetCameraPose(const Vector3& position, const Vector3& target) override;
    int GetState() override { return m_state; }
    void SetState(int state) override;
    int GetMode() override { return m_play.Mode(); }
    void SetMode(int mode) override { m_play.SetMode(mode); }
    // The console's "autoplay": the turn-point strategy steers the running mission (for demonstrations).
    // The strategy plays from now on until the run ends (stopped or restarted); a run it played any part of is
    // kept as helped.
    void SetAutoplay(bool on);
    bool IsAutoplay() const { return m_autoplay; }
    void EndAutoplay();
    void OnKey(int keyCode, int pressed) override;
    void DrawMinimap(int targetWidth, int targetHeight) override;
    void DrawMinimapView(const float rect[4]) override;
    void ShowSurvival() override;
    void ShowEditor() override;

    void AddTime(int seconds) override;
    int GetTimeLimit() override { return ActiveRun().TimeLimit(); }
    void OnItemAdded(CItem* item) override;
    void OnItemRemoved(CItem* item) override;
    void OnItemTypeChanged(int oldType, int newType) override;
    void OnCarBuilt() override;
    int CreateEffectSource(const char* soundPath) override;
    int ChooseRawPart(int startNodeIndex) override;
    CCameraView* GetActiveCamera() override { return m_camera; }
    CNode* GetHoveredNode() override { return m_pointer.HoveredNode(); }
    int GetUpdateMillis() override { return static_cast<int>(m_lastUpdateMs); }
    float GetGameTime() override { return static_cast<float>(ActiveRun().Timing().GameTime()); }
    void SetGameSpeed(int speed) override;
    int GetGameSpeed() override { return m_play.Timing().Speed(); }
    bool WatchReplay(int row) override;
    bool ShowHint() override;
    void DrawOverlay(const ViewRecord* camera) override;
    std::string CheckPastedCode() override { return m_custom.CheckPastedCode(); }
    std::string AddPastedMission(const char* name) override { return m_custom.AddPastedMission(name); }
    bool DeleteCustomMission(int row) override { return m_custom.Delete(row); }
    std::string ListKeys(const char* listName) override;
    bool CaptureKey(int action) override;
    void ResetKeys() override;
    bool IsCapturingKey() override { return m_keyInput.IsCapturing(); }
    bool IsBackdropLive() override;
    void OnItemLost(int itemKind, int nodeKind, float x, float z) override;
    bool SaveAnimation(int row, int width) override { return m_export.Save(row, width, m_row, !HasMission(m_play.Purpose())); }
    bool DrawAnimationFrame() override { return m_export.DrawFrame(); }
    void ShowNotice(const char* message) override;
    // The notices on show (files that could not be written or were read only in part).
    const Notices& NoticesOnShow() const { return m_notices; }
    // Saves `run`, a run of list row `row` in the current mode, as an animation of `width` x `height` to
    // `path` (the solver gives a run of its own; see AnimationSession::Begin).
    bool BeginAnimation(int row, const Replay& run, const std::string& path, int width, int height) {
        return m_export.Begin(row, run, path, width, height);
    }
    bool CancelAnimation() override { return m_export.Cancel(); }
    bool IsSavingAnimation() const override { return m_export.Active(); }
    // How the last animation ended: the file it was saved to ("" when it was not), and why it was not.
    const std::string& AnimationFile() const { return m_export.File(); }
    const std::string& AnimationError() const { return m_export.Error(); }
    int AnimationFrames() const { return m_export.Frames(); }
    // The parts the running mission has lost, by kind and place.
    const LossTally& Losses() const { return m_losses; }
    const LossCrosses& LossCrossesOnShow() const { return m_lossCrosses; }
    // The program shows a live factory behind its menus; tests and tools leave it off.
    void EnableBackdrop(bool on) { m_backdrop.Enable(on); }
    // The mission behind the menus ("" when none).
    const std::string& BackdropMission() const { return m_backdrop.Mission(); }
    // The factory behind the menus.
    FactoryRun& BackdropRun() { return m_backdrop.Run(); }
    const KeyTable& Keys() const { return m_keyInput.Keys(); }
    // Where a point of the world is drawn, in window pixels; false when it is off the screen.
    bool ScreenPoint(const Vector3& world, int& x, int& y);
    // Clicks a node as the player's mouse does: the click is handled before the next step and recorded.
    void ClickNode(CNode* node);
    // The hint on show (an empty choice when none), and its caption.
    const HintChoice& Hint() const { return m_hint.Current(); }
    const Caption& HintCaption() const { return m_hint.Said(); }
    // The turn points' look: merges drawn as junctions (the turntables left), a late click's flash.
    const TurnPointLook& TurnLook() const { return m_turnLook; }
    int TurntablesDrawn() const { return m_turntables; }

    // The run so far as a replay: its seed and every click, the player's or the strategy's.
    const Replay& Recording() const { return m_play.Timing().Recording(); }
    const ParTable& ParTimes() const { return m_lists.Pars(); }
    // The game time of each red car of this run, in milliseconds.
    const std::vector<int>& CarTimes() const { return m_play.Timing().CarTimes(); }
    bool IsWatchingReplay() const { return m_play.Timing().Watching(); }
    // Plays `replay` back from the next start of a run (the solver and tests; the mission list uses
    // WatchReplay).
    void PlayBack(const Replay& replay);
    // The seed the next run starts from instead of a fresh one (tests and the solver, for repeatable runs).
    void SetNextRunSeed(uint32_t seed) { m_play.Timing().SetNextSeed(seed); }

    // Builds the line from the map entity list and links it (also the editor's test run, with true).
    bool StartMission(bool editorTest);

    // What the editor and tests look at.
    // The map's entities. A list, so that a record keeps its address (the scene holds a pointer to its scene
    // object) whatever is placed or deleted around it.
    std::list<MapEntity>& MapEntities() { return m_play.Entities(); }
    MissionLine& Line() { return m_play.Line(); }
    const std::vector<CItem*>& Items() const { return m_play.Items(); }
    int Clock() const { return m_play.Clock(); }
    int CarsBuilt() const { return m_play.CarsBuilt(); }
    int CarTarget() const { return m_play.CarTarget(); }
    int ItemCount(int type) const { return m_play.ItemCount(type); }
    // The player's run (play, a watched best run, the editor's test, an export); the menus' backdrop has its
    // own.
    FactoryRun& PlayRun() { return m_play; }
    // What the editor asks of the session; the wiring gives it the editor with PlayRun.
    EditorHost& HostForEditor() { return *this; }
    bool HelpShown(int panel) const { return m_help.Shown(panel); }
    const MissionRecords& Records() const { return m_records; }
    // A custom mission's map was replaced or deleted: its records and best runs no longer hold.
    void ForgetResults(const std::string& name) override { m_custom.ForgetResults(name); }
    Vector2 HoveredCell() const { return m_pointer.HoveredCell(); }

private:
    // Start-up steps.
    bool CreateCamera();
    bool ReadGameOptions();
    bool BuildInterface();
    void BindControls();
    // A save file that does not read is set aside and the newest backup that reads takes its place; a missing
    // or empty one is replaced by the newest backup with progress. Nothing is written until there is something
    // to keep.
    void RestoreDamagedSave();

    // Loading and the mission.
    void LoadingStep();
    // Takes down the line, its parts, the map and the floor, and zeroes the counters; a new empty floor if asked.
    void ClearFactory(bool newFloor);
    void FailLoading();
    void FinishLoading();
    void ShowGameWindow();
    void ShowGameSpeed();
    // The opening view of a map's entities (MapFraming), in the free part of the screen or in `region`.
    void FrameMap(const std::list<MapEntity>& entities);
    void FrameMapIn(const ViewRegion& region, const std::list<MapEntity>& entities);
    void ResetMissionCounters();
    void DestroyItems();
    void DestroyEntities();
    void TimeOver();
    // The end of a won game: a burst of particles from the end nodes and a chime, then the Win window.
    void Celebrate();
    // The last seconds and the survival bonus on the clock, and the Win window after the celebration.
    void UpdateClockSignals(float time);
    // A help panel's kind is new (or its mode's mission started): it waits for its turn in the card queue.
    void ShowHelp(int panel);
    // The card whose turn it is comes now and holds the factory: a waiting help panel, else a waiting rule
    // card; none while the factory stands for another reason.
    void ShowDueCard();

    // The menus' backdrop, stepped in the menus; taken down when a mission or the editor opens.
    void UpdateBackdrop(float time);
    void StopBackdrop();

    // The run the simulation's callbacks are for: the menus' backdrop's while it runs, else the player's.
    FactoryRun& ActiveRun();
    // What the player's run answers while it steps (RunSignals).
    bool Moving() override;
    void OnSecond() override;
    void OnTimeOver() override;
    void OnPlayedClick(const ReplayClick& click, int time) override;
    void OnStepEnd() override;
    // The editor's test run of the player's run (EditorHost).
    bool StartTestRun() override { return StartMission(true); }
    // Per-frame input, then the fixed simulation steps the frame's time pays for.
    void UpdateWorld(float time);
    void SimulationStep();
    // A run of the player's begins for `purpose`.
    void BeginRun(RunPurpose purpose);
    // Opens row `row`'s best run in the current mode to play back; false (with a message) when there is none
    // or it is refused.
    bool WatchBestRun(int row);
    // Reads row `row`'s best run in the current mode; false (with a message on the console, and in `why` for
    // a window) when there is none or it is refused.
    bool ReadBestRun(int row, Replay& replay, std::string& name, std::string* why = nullptr);
    // The run being ended, for its outcome.
    EndedRun EndedNow() const;
    // The Win window's record, par and marks lines.
    void ShowParResult(const WinLines& lines);

    // Runs a key's command (KeyInput says which); false when the command does not take the key.
    bool RunKeyCommand(KeyCommand command, int pressed);
    bool KeyEscapeGame(int pressed);

    // What saving an animation asks of the session (CGame_hosts.cpp).
    int RunMode() const override { return m_play.Mode(); }
    void SetRunMode(int mode) override { m_play.SetMode(mode); }
    bool BestRunOf(int row, Replay& run, std::string& name, std::string& why) override;
    bool MissionOnShow() const override;
    bool OpenRun(int row, const Replay& run) override;
    void StopRun() override { StopMission(); }
    bool RunWorking() const override { return m_state == GameWorking; }
    bool Celebrating() const override { return m_celebrationEnd > 0; }
    float CelebrationMs() const override { return kCelebrationMs; }
    int RunTimeLimit() const override { return m_play.TimeLimit(); }
    int ClockSeconds() const override { return m_play.Clock(); }
    void FrameMapCentredIn(float left, float right, float bottom, float top) override;
    const ViewRecord* RunView() override { return GetCameraView(); }
    void DrawRunOverlay(const ViewRecord* camera) override { DrawOverlay(camera); }
    void HideRunWindows() override;

    // The clock and the cars on the top bar.
    void ShowClock();
    void ShowCars();
    std::string MissionName() const;
    std::string RowName(List* list) const;
    std::string MapPathOf(int row, std::string& name, bool& official) const;

    // State machine and mode.
    int m_state = GamePaused;
    bool m_official = false;
    bool m_autoplay = false;   // the turn-point strategy plays (console command "autoplay")
    bool m_windowSeen = false; // the game's window has been shown (a headless game never pauses as hidden)
    int m_row = -1;

    float m_lastTimeStamp = 0;
    // The player's run: its map, line, parts, counters and clock.
    FactoryRun m_play;
    HintOverlay m_hint;
    TurnPointLook m_turnLook;
    int m_turntables = 0; // the running line's turn points that decide, drawn as turntables
    LossTally m_losses;
    LossCrosses m_lossCrosses;
    float m_lastUpdateMs = 0;

    // The map being loaded, and the checksum its runs keep.
    MissionLoader m_loader;

    // Pointer, keys and what is drawn over the factory and in the minimap.
    PointerPick m_pointer;
    CameraScroll m_scroll;
    KeyInput m_keyInput{m_notices};
    MinimapPicture m_minimap{m_play.Entities(), m_play.Items(), m_play.Line()};
    FactoryOverlay m_overlay{m_hint, m_lossCrosses, m_turnLook};

    // Options and help.
    GameOptions m_options{0, 0, false, false};
    // The help panels and rule cards, one at a time.
    HelpCards m_help{m_options, m_notices};

    // Resources.
    CCameraView* m_camera = nullptr;
    Model* m_itemModels[kItemModelCount] = {};
    // The effects, the music and the menus' music.
    SessionAudio m_sound;
    float m_celebrationEnd = 0; // engine time the Win window comes up; 0 when not celebrating
    SceneLight m_light;

    MenuBackdrop m_backdrop;

    // Records and progress.
    MissionRecords m_records;

    // The windows and the texts the session writes.
    SessionWindows m_windows;
    MissionLists m_lists;
    Notices m_notices;
    // How a run ends (a win, a record, its best run, the par and the marks), and the player's own missions.
    RunOutcome m_outcome{m_records, m_lists.HeldMarks(), m_lists.Pars(), m_notices, [this] { BuildMissionLists(kSavePath); }};
    CustomMissions m_custom{m_records, m_lists, m_notices, [this] { RefreshMissionLists(); }};

    // The animation being saved: its passes and file, the run it plays, its frames and its windows.
    AnimationSession m_export{*this, m_play.Timing(), m_lists};
};

} // namespace th
