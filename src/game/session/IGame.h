// The game session's interface: the mission run, its state machine, records and input bindings, over the
// host the factory simulation uses (IFactoryHost). Implemented by CGame; reached through g_game.
#pragma once

#include <string>

#include "core/math/MathTypes.h"
#include "game/GameTypes.h"
#include "game/objects/IFactoryHost.h"
#include "render/ViewRecord.h"

namespace th {

class CItem;
class CNode;
class CCameraView;
class IFile;

class IGame : public IFactoryHost {
public:
    virtual ~IGame() = default;

    // Start-up once every other subsystem is up; a fatal failure ends the program.
    virtual void Init() = 0;
    // Frees the mission and the game objects, then ends the program through the engine's Shutdown.
    virtual void Quit() = 0;
    virtual void StopMission() = 0;
    virtual void RestartMission() = 0;
    virtual void NextMission() = 0;
    // Rescans the file system, then rebuilds the mission lists from ".\Save.save".
    virtual void RefreshMissionLists() = 0;
    // Device loss: the renderer releases and recreates the item models through these two.
    virtual void ReleaseItemModels() = 0;
    virtual void LoadItemModels() = 0;
    virtual void ResetHelp() = 0;
    // Writes "h%d %d\r\n" for the nine help panels.
    virtual void WriteHelpFlags(IFile* file) = 0;
    // Resets the camera and its projection for the current back-buffer size, keeping its pose.
    virtual void ResetProjection() = 0;
    // Runs one game frame with the engine time in milliseconds (also while the device is lost).
    virtual void Update(float time) = 0;
    virtual bool SaveRecords(const char* path) = 0;
    virtual bool BuildMissionLists(const char* path) = 0;
    // Opens the mission of a list row and starts loading it; false when the map cannot be opened.
    virtual bool OpenMission(int row) = 0;
    virtual const ViewRecord* GetCameraView() = 0;
    virtual void GetCameraPose(Vector3& position, Vector3& target) = 0;
    virtual void SetCameraPose(const Vector3& position, const Vector3& target) = 0;
    virtual int GetState() = 0;
    // 1 pauses playing music, 0 resumes paused music; then stores the state.
    virtual void SetState(int state) = 0;
    virtual void SetMode(int mode) = 0;
    // A key or character the UI did not consume (characters arrive like key presses of that code).
    virtual void OnKey(int keyCode, int pressed) = 0;
    virtual void DrawMinimap(int targetWidth, int targetHeight) = 0;
    virtual void DrawMinimapView(const float rect[4]) = 0;
    virtual void ShowSurvival() = 0;
    virtual void ShowEditor() = 0;

    // The run's clock, camera and hovered node, for the session's own parts.
    virtual void AddTime(int seconds) = 0;
    virtual CCameraView* GetActiveCamera() = 0;
    virtual CNode* GetHoveredNode() = 0;
    virtual int GetUpdateMillis() = 0;

    // 0 holds the simulation (the mission stays open), 1, 2 or 4 run it at that many times real time.
    virtual void SetGameSpeed(int speed) = 0;
    virtual int GetGameSpeed() = 0;
    // Opens the mission of a list row to play its best run back; false when the row has none or the file is
    // refused (with a message).
    virtual bool WatchReplay(int row) = 0;
    // Shows the turn point the strategy would click next and the exit it would choose, until the part it is
    // for has passed; false when no turn point needs a click now. Each new hint counts for the run.
    virtual bool ShowHint() = 0;
    // Draws the running mission's signs over the scene (the hint), with the camera's matrices.
    virtual void DrawOverlay(const ViewRecord* camera) = 0;
    // Custom missions shared as codes: checks the code on the clipboard ("" when it is one to add, otherwise
    // the reason it is refused), then adds it under a name the player gives ("" or the reason it is not).
    virtual std::string CheckPastedCode() = 0;
    virtual std::string AddPastedMission(const char* name) = 0;
    // Deletes a custom mission of the normal list (its map and best runs); official missions stay.
    virtual bool DeleteCustomMission(int row) = 0;
    // The Controls page: fills a list with every key action, its key and any other action using the same key,
    // and returns the line that says which keys are shared ("" when none, see SharedKeysLine); waits for the
    // next key pressed to become an action's key (Escape keeps the old one); back to the default keys.
    // Changes are kept in ".\Keys.cfg" at once.
    virtual std::string ListKeys(const char* listName) = 0;
    // CaptureKey(-1) stops waiting and says whether it was.
    virtual bool CaptureKey(int action) = 0;
    virtual void ResetKeys() = 0;
    // True while a key is awaited: key presses then come to the game before the interface sees them.
    virtual bool IsCapturingKey() = 0;
    // True while the menus' backdrop moves: the engine's clock then runs although the game is paused, and
    // frames come at most kBackdropFps a second.
    virtual bool IsBackdropLive() = 0;
    // Saves the best run of a list row in the current mode (row -1: the mission just played) as an animated
    // GIF of `width` 480 or 640 (4:3) in the player's pictures folder: the run is played off screen under a
    // progress window, and Escape stops it, leaving no file. False with a message when the row has no best
    // run or the folder cannot take the file.
    virtual bool SaveAnimation(int row, int width) = 0;
    // Stops the animation being saved, removing its partial file; false when none was being saved.
    virtual bool CancelAnimation() = 0;
    // While an animation is being saved: draws its next frame off screen, then the screen's picture of it,
    // and returns true; the engine then draws only the interface over it. False (nothing drawn) otherwise.
    virtual bool DrawAnimationFrame() = 0;
    // Tells the player something they must see whatever is on screen (a file of theirs that could not be
    // written: "Cannot write Config.cfg: the disk is full"), in the notices window and on the console.
    virtual void ShowNotice(const char* message) = 0;
    // True while an animation is being saved (its frames are then paced at the frame cap, seen or not).
    virtual bool IsSavingAnimation() const = 0;
};

// The one IGame of the program (see core/Globals.cpp).
extern IGame* g_game;

} // namespace th
