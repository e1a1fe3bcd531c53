// The session room (game/session): the game session and the map editor, with the pieces the session holds
// (RunClock, HintOverlay, MissionLists, MenuBackdrop); everybody outside reaches them through IGame and
// IGameEdit.
//
// The game session: the flow of a mission (opening a map, loading it one record a frame, starting, winning,
// losing, stopping and restarting), the state machine and modes, the mission clock, raw-part choice, records,
// and the commands the keys drive. The pieces with state of their own are held here: the run's clock and
// replay (RunClock), the hint on show (HintOverlay), the mission lists (MissionLists), the menus' backdrop
// (MenuBackdrop), the keys (session/input) and the view's parts (session/view: the framing, the pointer,
// scrolling, the minimap, the marks over the factory). Included by the session's own files, the wiring and
// tests; everybody else uses IGame.
#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

#include "game/objects/CCameraView.h"
#include "game/objects/CItem.h"
#include "game/maps/MapFile.h"
#include "game/maps/MissionLine.h"
#include "game/progress/KeyBindings.h"
#include "game/progress/Records.h"
#include "game/progress/Replay.h"
#include "game/progress/Settings.h"
#include "game/session/AnimationExport.h"
#include "game/session/CardQueue.h"
#include "game/session/HintOverlay.h"
#include "game/session/ClickMarks.h"
#include "game/session/LossMarks.h"
#include "game/session/LossTally.h"
#include "game/session/RuleCards.h"
#include "game/session/IGame.h"
#include "game/session/MenuBackdrop.h"
#include "game/session/MissionLists.h"
#include "game/session/Notices.h"
#include "game/session/RunClock.h"
#include "game/session/TurnPointLook.h"
#include "game/session/input/KeyInput.h"
#include "game/session/view/CameraScroll.h"
#include "game/session/view/FactoryOverlay.h"
#include "game/session/view/MapFraming.h"
#include "game/session/view/MinimapPicture.h"
#include "game/session/view/PointerPick.h"
#include "game/strategy/Steering.h"
#include "render/PngImage.h"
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
inline constexpr int kLastSeconds = 10;             // the clock turns red and ticks for the last seconds
inline constexpr Color kClockRed{0.95f, 0.26f, 0.21f, 1};
inline constexpr float kCelebrationMs = 1300;       // the win burst and chime before the Win window
inline constexpr float kBonusFlashMs = 1600;        // the survival bonus flashes under the clock
// The editor's Time (minutes) and Red cars boxes for a new map.
inline constexpr const char* kEditorDefaultMinutes = "2";
inline constexpr const char* kEditorDefaultCars = "3";
inline constexpr float kCrossfadeMs = 2500;         // the menus' music into a mission's
// The Win window's line after a best run was watched: nothing it does is the player's record.
inline constexpr const char* kReplayNoRecord = "A replay: no record is set";
// After the Win window's "New record: ..." when the save file could not be written (the notice says why).
inline constexpr const char* kRecordNotSaved = " (not saved)";

class CGame final : public IGame {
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
    int GetMode() override { return m_mode; }
    void SetMode(int mode) override { m_mode = mode; }
    // The console's "autoplay": the turn-point strategy steers the running mission (for demonstrations).
    // The strategy plays from now on until the run ends (stopped or restarted); a run it played any part of is
    // marked as helped.
    void SetAutoplay(bool on);
    bool IsAutoplay() const { return m_autoplay; }
    void EndAutoplay();
    void OnKey(int keyCode, int pressed) override;
    void DrawMinimap(int targetWidth, int targetHeight) override;
    void DrawMinimapView(const float rect[4]) override;
    void ShowSurvival() override;
    void ShowEditor() override;

    void AddTime(int seconds) override;
    int GetTimeLimit() override { return m_timeLimit; }
    void OnItemAdded(CItem* item) override;
    void OnItemRemoved(CItem* item) override;
    void OnItemTypeChanged(int oldType, int newType) override;
    void OnCarBuilt() override;
    int CreateEffectSource(const char* soundPath) override;
    int ChooseRawPart(int startNodeIndex) override;
    CCameraView* GetActiveCamera() override { return m_camera; }
    CNode* GetHoveredNode() override { return m_pointer.HoveredNode(); }
    int GetUpdateMillis() override { return static_cast<int>(m_lastUpdateMs); }
    float GetGameTime() override { return static_cast<float>(m_run.GameTime()); }
    void SetGameSpeed(int speed) override;
    int GetGameSpeed() override { return m_run.Speed(); }
    bool WatchReplay(int row) override;
    bool ShowHint() override;
    void DrawOverlay(const ViewRecord* camera) override;
    std::string CheckPastedCode() override;
    std::string AddPastedMission(const char* name) override;
    bool DeleteCustomMission(int row) override;
    std::string ListKeys(const char* listName) override;
    bool CaptureKey(int action) override;
    void ResetKeys() override;
    bool IsCapturingKey() override { return m_keyInput.IsCapturing(); }
    bool IsBackdropLive() override;
    void OnItemLost(int itemKind, int nodeKind, float x, float z) override;
    bool SaveAnimation(int row, int width) override;
    bool DrawAnimationFrame() override;
    void ShowNotice(const char* message) override;
    // The notices on show (files that could not be written or were read only in part).
    const Notices& NoticesOnShow() const { return m_notices; }
    // Saves `run`, a run of list row `row` in the current mode, as an animation of `width` x `height` to
    // `path`: what SaveAnimation does once it has read the best run and named the file (the solver gives a
    // run of its own). False with a message when the folder cannot take the file.
    bool BeginAnimation(int row, const Replay& run, const std::string& path, int width, int height);
    bool CancelAnimation() override;
    bool IsSavingAnimation() const override { return m_animation.Active(); }
    // How the last animation ended: the file it was saved to ("" when it was not), and why it was not.
    const std::string& AnimationFile() const { return m_animationFile; }
    const std::string& AnimationError() const { return m_animationError; }
    int AnimationFrames() const { return m_animationFrames; }
    // The parts the running mission has lost, by kind and place.
    const LossTally& Losses() const { return m_losses; }
    const LossMarks& LossMarksOnShow() const { return m_lossMarks; }
    // The program shows a live factory behind its menus; tests and tools leave it off.
    void EnableBackdrop(bool on) { m_backdrop.Enable(on); }
    // The mission behind the menus ("" when none).
    const std::string& BackdropMission() const { return m_backdrop.Mission(); }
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
    const Replay& Recording() const { return m_run.Recording(); }
    const ParTable& ParTimes() const { return m_lists.Pars(); }
    // The game time of each red car of this run, in milliseconds.
    const std::vector<int>& CarTimes() const { return m_run.CarTimes(); }
    bool IsWatchingReplay() const { return m_run.Watching(); }
    // Plays `replay` back from the next start of a run (the solver and tests; the mission list uses
    // WatchReplay).
    void PlayBack(const Replay& replay);
    // The seed the next run starts from instead of a fresh one (tests and the solver, for repeatable runs).
    void SetNextRunSeed(uint32_t seed) { m_run.SetNextSeed(seed); }

    // Builds the line from the map entity list and links it (also the editor's test run, with true).
    bool StartMission(bool editorTest);

    // What the editor and tests look at.
    // The map's entities. A list, so that a record keeps its address (the scene holds a pointer to its scene
    // object) whatever is placed or deleted around it.
    std::list<MapEntity>& MapEntities() { return m_entities; }
    MissionLine& Line() { return m_line; }
    const std::vector<CItem*>& Items() const { return m_items; }
    int Clock() const { return m_clock; }
    int CarsBuilt() const { return m_carsBuilt; }
    int CarTarget() const { return m_carTarget; }
    int ItemCount(int type) const { return type >= 0 && type < kItemKindCount ? m_typeCounts[type] : 0; }
    bool HelpShown(int panel) const { return panel >= 0 && panel < kHelpPanelCount && m_helpShown[panel]; }
    const MissionRecords& Records() const { return m_records; }
    // A custom mission's map was replaced or deleted: its records and best runs no longer hold.
    void ForgetResults(const std::string& name);
    Vector2 HoveredCell() const { return m_pointer.HoveredCell(); }

private:
    // Start-up steps.
    void RegisterConsoleCommands();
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
    void BeginLoading();
    // Takes down the line, its parts, the map and the floor, and zeroes the counters; a new empty floor if asked.
    void ClearFactory(bool newFloor);
    bool LoadRecord();
    void FailLoading(const std::string& message);
    void FinishLoading();
    void ShowGameWindow();
    void ShowGameSpeed();
    // The opening view of the map (MapFraming), in the free part of the screen or in `region`.
    void FrameMap();
    void FrameMapIn(const ViewRegion& region);
    void ResetMissionCounters();
    void LoadEffects();
    void StartMusic();
    // The menus' music: started in the menus and the editor, stopped when the music is switched off, faded
    // out under a mission's music when it starts.
    void UpdateMusic(float time);
    void DestroyItems();
    void DestroyEntities();
    void ReleaseEntity(MapEntity& entity);
    void WinNormal();
    void RecordSurvival();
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
    void ShowPanel(int panel);
    // The game options and help flags to ".\GameConfig.cfg": a panel seen is kept at once.
    void SaveGameConfig();

    // The menus' backdrop: loads a random official mission at once, runs it a while unseen and frames it; runs
    // it on behind the menus; takes it all down (a mission or the editor opens, or its run is over).
    bool StartBackdrop();
    void WarmUpBackdrop();
    void UpdateBackdrop(float time);
    void StopBackdrop();
    // Reads one map record and puts it in the scene; false with a message, or with none when the file ends
    // early or places something off the grid.
    bool AddMapEntity(IFile& file, std::string& error);

    // Per-frame input, then the fixed simulation steps the frame's time pays for.
    void TickClock();
    void UpdateWorld(float time);
    void SimulationStep();
    void BeginRun();
    // Opens row `row`'s best run in the current mode to play back; false (with a message) when there is none
    // or it is refused.
    bool WatchBestRun(int row);
    // Reads row `row`'s best run in the current mode; false (with a message on the console, and in `why` for
    // a window) when there is none or it is refused.
    bool ReadBestRun(int row, Replay& replay, std::string& name, std::string* why = nullptr);
    void KeepBestRun();
    // When the best run kept for `name` in the current mode was made on another version of the mission's map
    // (an update changed it), the record of that mode goes with it and true is returned: the run being ended
    // sets the record of the map as it is now.
    bool DropRecordOfAnotherMap(const std::string& name);
    void ShowParResult();
    // The clock the marks over the factory are timed by: the engine's in play, the run's while it is saved
    // as an animation (so that the marks fall on the same frames at any frame rate).
    float MarkClock() const;

    // Runs a key's command (KeyInput says which); false when the command does not take the key.
    bool RunKeyCommand(KeyCommand command, int pressed);
    bool KeyEscapeGame(int pressed);

    // Saving an animation (CGame_animation.cpp): the run opened and played from its start for each pass, the
    // view and windows once it is loaded, a pass ended, the export over (with the reason it failed, or none).
    void PlayAnimationRun();
    void StartAnimationRun();
    void EndAnimationPass();
    void FinishAnimation(const std::string& error, bool cancelled);
    void ShowAnimationProgress();
    void HideAllButAnimation();
    // The progress window with only its title, a line and OK: how an export ended, or why it could not begin.
    void ShowAnimationResult(const char* title, const std::string& text);
    void DrawAnimationStrip();
    // At start: the partial files of exports that were killed are removed from the animations' folder.
    void RemoveStaleAnimations();

    // Widgets.
    void Show(UI* window, bool visible);
    void ShowEditorKeepingItsBoxes();
    void SetText(Text* text, const char* value);
    void ShowClock();
    void ShowCars();
    std::string MissionName() const;
    std::string RowName(List* list) const;
    std::string MapPathOf(int row, std::string& name, bool& official) const;

    // State machine and mode.
    int m_state = GamePaused;
    int m_mode = GameModeNone;
    bool m_editorTest = false;
    bool m_official = false;
    bool m_autoplay = false; // the turn-point strategy plays (console command "autoplay")
    bool m_windowSeen = false;
    int m_backdropWarmUp = 0; // ms of the menus' backdrop run still to step before it moves at its own pace // the game's window has been shown (a headless game never pauses as hidden)
    int m_row = -1;

    // Clock and goal.
    int m_clock = 0;
    int m_carsBuilt = 0;
    int m_timeLimit = 0;
    int m_carTarget = 0;
    float m_accumulator = 1000;
    float m_lastTimeStamp = 0;
    // Game time, speed, the run's seed and what it records, and the best run being watched.
    RunClock m_run;
    HintOverlay m_hint;
    TurnPointLook m_turnLook;
    int m_turntables = 0; // the running line's turn points that decide, drawn as turntables
    LossTally m_losses;
    LossMarks m_lossMarks;
    RuleCards m_ruleCards;
    CardQueue m_cards;
    float m_lastUpdateMs = 0;

    // The line.
    MissionLine m_line;
    std::vector<CItem*> m_items;
    int m_typeCounts[kItemKindCount] = {};
    int m_lastRawPart[kMaxStartNodes] = {-1, -1, -1, -1, -1, -1};
    std::list<MapEntity> m_entities;
    IFile* m_mapFile = nullptr;
    std::string m_mapPath;
    uint32_t m_mapChecksum = 0; // of the open mission's map file, kept in its runs
    int m_recordCounter = -1;
    int m_entityCount = 0;

    // Pointer, keys and what is drawn over the factory and in the minimap.
    PointerPick m_pointer;
    CameraScroll m_scroll;
    KeyInput m_keyInput{m_notices};
    MinimapPicture m_minimap{m_entities, m_items, m_line};
    FactoryOverlay m_overlay{m_hint, m_lossMarks, m_turnLook};

    // Options and help.
    GameOptions m_options{0, 0, false, false};
    bool m_helpShown[kHelpPanelCount] = {};
    UI* m_helpPanels[kHelpPanelCount] = {};

    // Resources.
    CCameraView* m_camera = nullptr;
    Model* m_itemModels[kItemModelCount] = {};
    std::vector<std::pair<std::string, int>> m_effects; // path -> sound handle, in load order
    int m_music = -1;
    int m_musicSource = -1;
    int m_tickSource = -1, m_winSource = -1, m_loseSource = -1;
    int m_menuMusic = -1, m_menuSource = -1; // the menus' loop, from the menu until a mission's music takes over
    float m_crossfadeStart = 0;              // engine time the cross-fade began; 0 when none
    float m_celebrationEnd = 0; // engine time the Win window comes up; 0 when not celebrating
    float m_bonusEnd = 0;       // engine time the survival bonus stops flashing; 0 when none
    Color m_clockColour{1, 1, 1, 1};
    SceneLight m_light;

    MenuBackdrop m_backdrop;
    std::vector<SteerClick> m_steerClicks; // the strategy's clicks of a step, kept to spare an allocation a step

    // Records and progress.
    MissionRecords m_records;
    std::string m_checkedCode; // the map bytes of the pasted code last checked and not yet added

    // UI bindings.
    Text *m_bonusText = nullptr, *m_gameTimeText = nullptr, *m_gameCarText = nullptr, *m_mapTimeText = nullptr, *m_mapCarText = nullptr, *m_lostText = nullptr, *m_loseText = nullptr,
         *m_mapInfoText = nullptr, *m_recordText = nullptr;
    EditBox *m_timeEditBox = nullptr, *m_carEditBox = nullptr;
    MissionLists m_lists;
    Notices m_notices;
    UI *m_load = nullptr, *m_start = nullptr, *m_gameWindow = nullptr, *m_replaySign = nullptr, *m_lostSign = nullptr, *m_hintButton = nullptr, *m_win = nullptr, *m_lose = nullptr,
       *m_survival = nullptr, *m_edit = nullptr, *m_menu = nullptr;
    Progress* m_progress = nullptr;

    // The animation being saved: its passes and file, the run it plays and the row it came from, the strip's
    // text after the clock, the off-screen picture (the screen's size) and the frame read from it; whether the
    // export opened the mission, whether the run is loaded and playing, its frame for this moment drawn, its end reached; the sound settings it
    // silenced; its windows.
    AnimationExport m_animation;
    Replay m_animationRun;
    int m_animationRow = -1;
    std::string m_animationStrip, m_animationFile, m_animationError;
    int m_animationFrames = 0;
    TextureHandle m_animationTarget = nullptr;
    int m_animationTargetWidth = 0, m_animationTargetHeight = 0;
    RgbaImage m_animationShot;
    std::vector<uint8_t> m_animationFrame;
    bool m_animationOpened = false, m_animationPlaying = false, m_animationFrameDrawn = false, m_animationRunOver = false;
    bool m_animationSound = false, m_animationMusic = false;
    // The run's clicks marked on their turn points, and the run time drawn since its win (the celebration).
    ClickMarks m_clickMarks;
    float m_animationAfterWinMs = 0;
    bool m_animationPictureTaken = false; // the off-screen picture holds a frame of the pass under way
    UI *m_animationWindow = nullptr, *m_animationCancel = nullptr, *m_animationOk = nullptr;
    Text *m_animationTitle = nullptr, *m_animationText = nullptr;
    Progress* m_animationProgress = nullptr;
};

} // namespace th
