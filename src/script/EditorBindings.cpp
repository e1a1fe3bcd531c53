// The host functions of the map editor: entering and leaving it, the entity in hand, the test run, saving,
// the mission code, and the custom maps.
#include "script/ScriptBindings.h"

#include <cstring>

#include "game/editor/IGameEdit.h"
#include "game/session/IGame.h"
#include "script/ScriptArgs.h"

namespace th::host {

int EditCreate(lua_State* L) {
    if (!g_gameEdit || !g_game) return PushFlag(L, false);
    if (g_game->GetState() == 3) g_gameEdit->QuitEditMode();
    g_gameEdit->EnterEditState();
    return PushFlag(L, g_gameEdit->StartEditMode());
}

int EditClose(lua_State*) {
    if (g_gameEdit) g_gameEdit->QuitEditMode();
    return 0;
}

int EditAddEntity(lua_State* L) {
    const char* path = TextArg(L, 1);
    if (!g_gameEdit || !path) return PushFlag(L, false);
    const char* held = g_gameEdit->GetHeldDescriptor();
    if (held && std::strcmp(held, path) == 0) return PushFlag(L, true);
    return PushFlag(L, g_gameEdit->TakeEntity(path));
}

int EditDelete(lua_State*) {
    if (g_gameEdit) g_gameEdit->EnterDeleteMode();
    return 0;
}

int EditRun(lua_State* L) { return PushFlag(L, g_gameEdit && g_gameEdit->TestRun()); }

int EditSaveMap(lua_State* L) {
    const char* name = TextArg(L, 1);
    return PushFlag(L, g_gameEdit && name && g_gameEdit->SaveMap(name));
}

int EditRotation(lua_State*) {
    if (g_gameEdit) g_gameEdit->RotateHeld();
    return 0;
}

int EditCopyCode(lua_State* L) { return PushText(L, g_gameEdit ? g_gameEdit->CopyMissionCode() : "Not copied"); }
// The editor's custom maps: listed, opened, and saved over after the player said yes.
int EditListMaps(lua_State* L) {
    if (g_gameEdit) g_gameEdit->ListCustomMaps(TextArg(L, 1));
    return 0;
}
int EditOpenMap(lua_State* L) { return PushFlag(L, g_gameEdit && g_gameEdit->OpenMap(TextArg(L, 1))); }
int EditIsCustomMap(lua_State* L) { return PushFlag(L, g_gameEdit && g_gameEdit->IsCustomMap(TextArg(L, 1))); }
int EditReplaceMap(lua_State* L) { return PushFlag(L, g_gameEdit && g_gameEdit->ReplaceMap(TextArg(L, 1))); }

} // namespace th::host
