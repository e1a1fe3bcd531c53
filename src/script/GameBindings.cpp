// The host functions of the game and session: starting, stopping and leaving, the state, the console, missions
// and their lists, replays, hints, animations, pasted codes, the Controls page, the game mode, the web page.
#include "script/ScriptBindings.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/IConsole.h"
#include "core/IEngine.h"
#include "core/Process.h"
#include "core/ProgramFolder.h"
#include "fs/IFileSystem.h"
#include "game/progress/Settings.h"
#include "game/session/IGame.h"
#include "script/ScriptArgs.h"
#include "script/ScriptFunctions.h"

namespace th::host {
namespace {

constexpr const char* kSavePath = ".\\Save.save";
// Beside the game's executable, which is not in the working folder of an installed game.
constexpr const char* kRestartProgram = "restart";

} // namespace

int RestartApp(lua_State*) {
    // The game's own id: a parent that has already ended by the time restart looks would otherwise be
    // missed (restart would wait for whatever process adopted it).
    const std::string program = CurrentProgramLayout().programFolder + "/" + kRestartProgram;
    if (StartProgram(program, {"--wait-pid", std::to_string(getpid())}, false) && g_game) g_game->Quit();
    return 0;
}

int QuitGame(lua_State*) {
    if (g_game) g_game->Quit();
    return 0;
}

int StopGame(lua_State*) {
    if (g_game) g_game->StopMission();
    return 0;
}

int LoadGame(lua_State*) {
    if (g_game) g_game->BuildMissionLists(kSavePath);
    return 0;
}

int ReloadGame(lua_State*) {
    if (g_game) g_game->RefreshMissionLists();
    return 0;
}

int SetGameState(lua_State* L) {
    const char* state = TextArg(L, 1);
    int value = 4;
    if (state && std::strcmp(state, "working") == 0) value = 0;
    else if (state && std::strcmp(state, "pause") == 0) value = 1;
    else if (state && std::strcmp(state, "edit") == 0) value = 3;
    if (g_game) g_game->SetState(value);
    return 0;
}

int ConsoleCmd(lua_State* L) {
    const char* line = TextArg(L, 1);
    if (!line || !g_console) return 0;
    std::vector<char> copy(line, line + std::strlen(line) + 1); // Execute cuts the line in place
    g_console->Execute(copy.data());
    return 0;
}

int LoadMap(lua_State* L) { return PushFlag(L, g_game && g_game->OpenMission(Integer(L, 1))); }

// The simulation's speed: 0 holds it, 1, 2 or 4 times real time.
int SetGameSpeed(lua_State* L) {
    if (g_game) g_game->SetGameSpeed(static_cast<int>(std::clamp<long long>(Integer(L, 1), 0, 4)));
    return 0;
}

int GetGameSpeed(lua_State* L) {
    lua_pushnumber(L, g_game ? g_game->GetGameSpeed() : 1);
    return 1;
}

// Shows the turn point the strategy would click next (the top bar's Hint button, and the key H).
int ShowHint(lua_State* L) { return PushFlag(L, g_game && g_game->ShowHint()); }

// Opens a list row's mission to play its best run back.
int WatchReplay(lua_State* L) { return PushFlag(L, g_game && g_game->WatchReplay(Integer(L, 1))); }

// Saves a list row's best run (-1: the mission just played) as an animated GIF 480 or 640 wide, and stops it.
int SaveAnimation(lua_State* L) { return PushFlag(L, g_game && g_game->SaveAnimation(Integer(L, 1), Integer(L, 2))); }
int CancelAnimation(lua_State* L) { return PushFlag(L, g_game && g_game->CancelAnimation()); }

// Mission codes: each returns what to tell the player, "" when all went well.
int CheckPastedCode(lua_State* L) { return PushText(L, g_game ? g_game->CheckPastedCode() : "Refused"); }
int AddPastedMission(lua_State* L) { return PushText(L, g_game ? g_game->AddPastedMission(TextArg(L, 1)) : "Refused"); }
// The Controls page.
// Fills the list; returns the line saying which keys are shared ("" when none).
int ListKeys(lua_State* L) { return PushText(L, g_game ? g_game->ListKeys(TextArg(L, 1)) : ""); }
int CaptureKey(lua_State* L) { return PushFlag(L, g_game && g_game->CaptureKey(Integer(L, 1))); }
int ResetKeys(lua_State*) {
    if (g_game) g_game->ResetKeys();
    return 0;
}
// Deletes the custom mission of a list row (official ones are kept).
int DeleteMission(lua_State* L) { return PushFlag(L, g_game && g_game->DeleteCustomMission(Integer(L, 1))); }

int Restart(lua_State*) {
    if (g_game) g_game->RestartMission();
    return 0;
}

int Continue(lua_State*) {
    if (g_game) g_game->NextMission();
    return 0;
}

int SetGameMode(lua_State* L) {
    const char* mode = TextArg(L, 1);
    if (!g_game || !mode) return 0;
    if (std::strcmp(mode, "normal") == 0) g_game->SetMode(1);
    else if (std::strcmp(mode, "survival") == 0) g_game->SetMode(2);
    return 0;
}

int SurvivalShow(lua_State*) {
    if (g_game) g_game->ShowSurvival();
    return 0;
}

int EditShow(lua_State*) {
    if (g_game) g_game->ShowEditor();
    return 0;
}

// The address comes from a settings file and goes to the browser opener as one argument; only web
// addresses are handed on, so the file cannot make it open a local program or file.
int OpenWeb(lua_State*) {
    std::string address;
    if (g_fileSystem) {
        if (IFile* file = g_fileSystem->Open(kWebConfigPath, FileRead)) {
            ReadSettings(*file, kQualitySettingsLine, [&](const char* key, const char* value) {
                if (std::strcmp(key, "webpage") == 0) address = value;
            });
            g_fileSystem->Close(file);
        }
    }
    const bool web = address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
    if (!web || !StartProgram("xdg-open", {address}, true)) {
        if (g_engine) g_engine->Warning("Failed to open web browser\n");
    }
    return 0;
}

} // namespace th::host
