// The game session's façade (game/session): IGame over the parts the session is cut into (SessionParts). It
// keeps the state machine (working, paused, loading, editing), start-up and shutdown, and the flow of a
// mission from one part to the next (open, load, start, win or lose, stop, restart, the next one). Included
// by the session's own files, the wiring, the tools that play missions and tests; everybody else uses IGame.
#pragma once

#include <list>
#include <string>

#include "game/maps/MapFile.h"
#include "game/session/IGame.h"
#include "game/session/SessionHosts.h"
#include "game/session/SessionParts.h"
#include "scene/SceneTypes.h"

namespace th {

class CCameraView;
class Model;

inline constexpr int kItemModelCount = 7;
inline constexpr int kSurvivalBonus = 10;
inline constexpr float kCelebrationMs = 1300; // the win burst and chime before the Win window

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
    GameOptions& GetGameOptions() override { return m_parts.options; }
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
    int GetMode() override { return m_parts.play.Mode(); }
    void SetMode(int mode) override { m_parts.play.SetMode(mode); }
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
    CNode* GetHoveredNode() override { return m_parts.pointer.HoveredNode(); }
    int GetUpdateMillis() override { return static_cast<int>(m_lastUpdateMs); }
    float GetGameTime() override { return static_cast<float>(ActiveRun().Timing().GameTime()); }
    void SetGameSpeed(int speed) override;
    int GetGameSpeed() override { return m_parts.play.Timing().Speed(); }
    bool WatchReplay(int row) override;
    bool ShowHint() override;
    void DrawOverlay(const ViewRecord* camera) override;
    std::string CheckPastedCode() override { return m_parts.custom.CheckPastedCode(); }
    std::string AddPastedMission(const char* name) override { return m_parts.custom.AddPastedMission(name); }
    bool DeleteCustomMission(int row) override { return m_parts.custom.Delete(row); }
    std::string ListKeys(const char* listName) override;
    bool CaptureKey(int action) override;
    void ResetKeys() override;
    bool IsCapturingKey() override { return m_parts.keyInput.IsCapturing(); }
    bool IsBackdropLive() override;
    void OnItemLost(int itemKind, int nodeKind, float x, float z) override;
    bool SaveAnimation(int row, int width) override;
    bool DrawAnimationFrame() override { return m_parts.animation.DrawFrame(); }
    void ShowNotice(const char* message) override;
    bool CancelAnimation() override { return m_parts.animation.Cancel(); }
    bool IsSavingAnimation() const override { return m_parts.animation.Active(); }

    // Builds the line from the map entity list and links it (also the editor's test run, with true).
    bool StartMission(bool editorTest);
    // Plays `replay` back from the next start of a run (the solver and tests; the lists use WatchReplay).
    void PlayBack(const Replay& replay);
    // Clicks a node as the player's mouse does: the click is handled before the next step and recorded.
    void ClickNode(CNode* node);
    // The console's "autoplay": the turn-point strategy steers the running mission until the run ends
    // (stopped or restarted); a run it played any part of is kept as helped.
    void SetAutoplay(bool on);
    bool IsAutoplay() const { return m_autoplay; }
    // Where a point of the world is drawn, in window pixels; false when it is off the screen.
    bool ScreenPoint(const Vector3& world, int& x, int& y);
    // The running line's turn points that decide, drawn as turntables.
    int TurntablesDrawn() const { return m_turntables; }

    // A custom mission's map was replaced or deleted: its records and best runs no longer hold.
    void ForgetResults(const std::string& name) { m_parts.custom.ForgetResults(name); }

    // The parts, for tests and the tools that play missions; the player's run; what the editor asks of the
    // session (the wiring gives it the editor with PlayRun).
    SessionParts& Parts() { return m_parts; }
    const SessionParts& Parts() const { return m_parts; }
    FactoryRun& PlayRun() { return m_parts.play; }
    EditorHost& HostForEditor() { return m_hosts; }

private:
    friend class SessionHosts;

    // Start-up: the camera, the options, the interface and its controls; a save file that does not read is set
    // aside and the newest backup that reads takes its place (nothing is written until there is something new).
    bool CreateCamera();
    bool ReadGameOptions();
    bool BuildInterface();
    void BindControls();
    void RestoreDamagedSave();

    // Loading a map a record a frame, and the mission's start, clock, end and celebration (the win burst and
    // chime, then the Win window).
    void LoadingStep();
    void ClearFactory(bool newFloor); // the line, its parts, the map and the floor; a new empty floor if asked
    void FailLoading();
    void FinishLoading();
    void ShowGameWindow();
    void ShowGameSpeed();
    void FrameMap(const std::list<MapEntity>& entities); // the opening view, in the free part of the screen
    void FrameMapIn(const ViewRegion& region, const std::list<MapEntity>& entities);
    void ResetMissionCounters();
    void DestroyEntities();
    void TimeOver();
    void Celebrate();
    void UpdateClockSignals(float time); // the last seconds, the survival bonus, the Win window when due
    void ShowClock();
    void ShowCars();
    void EndAutoplay();
    // A help panel waits for its turn in the card queue; the card whose turn it is comes and holds the factory
    // (none while it stands for another reason).
    void ShowHelp(int panel);
    void ShowDueCard();

    // The menus' backdrop, stepped in the menus and taken down when a mission or the editor opens; the run
    // the simulation's callbacks are for (the backdrop's while it runs, else the player's).
    void UpdateBackdrop(float time);
    void StopBackdrop();
    FactoryRun& ActiveRun();

    // Per-frame input, then the fixed simulation steps the frame's time pays for.
    void UpdateWorld(float time);
    void SimulationStep();
    void BeginRun(RunPurpose purpose);
    // Row `row`'s best run in the current mode: watched, or read; false (with a message on the console, and in
    // `why` for a window) when there is none or it is refused.
    bool WatchBestRun(int row);
    bool ReadBestRun(int row, Replay& replay, std::string& name, std::string* why = nullptr);
    EndedRun EndedNow() const; // the run being ended, for its outcome
    void ShowParResult(const WinLines& lines);

    // Runs a key's command (KeyInput says which); false when the command does not take the key.
    bool RunKeyCommand(KeyCommand command, int pressed);
    bool KeyEscapeGame(int pressed);

    int m_state = GamePaused;
    bool m_official = false;
    bool m_autoplay = false;   // the turn-point strategy plays (console command "autoplay")
    bool m_windowSeen = false; // the game's window has been shown (a headless game never pauses as hidden)
    int m_row = -1;
    int m_turntables = 0;
    float m_lastTimeStamp = 0;
    float m_lastUpdateMs = 0;
    float m_celebrationEnd = 0; // engine time the Win window comes up; 0 when not celebrating
    CCameraView* m_camera = nullptr;
    Model* m_itemModels[kItemModelCount] = {};
    SceneLight m_light;

    SessionHosts m_hosts{*this};
    SessionParts m_parts{m_hosts, [this] { BuildMissionLists(kSavePath); }, [this] { RefreshMissionLists(); }};
};

} // namespace th
