// The host functions by job, each defined in the file named beside its group; ScriptFunctions.cpp lists
// them in their registration order. Included only by those files and by the table.
#pragma once

struct lua_State;

namespace th::host {

// Game and session: the state, missions and their lists, replays, hints, animations, pasted codes, the
// Controls page, the game mode, the web page (GameBindings.cpp)
int RestartApp(lua_State* L);
int QuitGame(lua_State* L);
int StopGame(lua_State* L);
int LoadGame(lua_State* L);
int ReloadGame(lua_State* L);
int SetGameState(lua_State* L);
int ConsoleCmd(lua_State* L);
int LoadMap(lua_State* L);
int SetGameSpeed(lua_State* L);
int GetGameSpeed(lua_State* L);
int ShowHint(lua_State* L);
int WatchReplay(lua_State* L);
int SaveAnimation(lua_State* L);
int CancelAnimation(lua_State* L);
int CheckPastedCode(lua_State* L);
int AddPastedMission(lua_State* L);
int ListKeys(lua_State* L);
int CaptureKey(lua_State* L);
int ResetKeys(lua_State* L);
int DeleteMission(lua_State* L);
int Restart(lua_State* L);
int Continue(lua_State* L);
int SetGameMode(lua_State* L);
int SurvivalShow(lua_State* L);
int EditShow(lua_State* L);
int OpenWeb(lua_State* L);

// Widgets and the clipboard (UiBindings.cpp)
int ShowUI(lua_State* L);
int HideUI(lua_State* L);
int ActiveUI(lua_State* L);
int SetUIAlpha(lua_State* L);
int SetTextText(lua_State* L);
int SetTextColor(lua_State* L);
int IsCheckButtonCheck(lua_State* L);
int SetCheckButtonCheck(lua_State* L);
int GetEditBoxText(lua_State* L);
int SetEditBoxText(lua_State* L);
int ActiveEditBox(lua_State* L);
int SetProgressPos(lua_State* L);
int ProgressStep(lua_State* L);
int ComboBoxInsert(lua_State* L);
int GetComboBoxCurSel(lua_State* L);
int SetComboBoxCurSel(lua_State* L);
int ComboBoxClear(lua_State* L);
int GetSliderPos(lua_State* L);
int SetSliderPos(lua_State* L);
int SetSliderRange(lua_State* L);
int ListClear(lua_State* L);
int ListInsertPicture(lua_State* L);
int ListInsertColumn(lua_State* L);
int ListInsertItem(lua_State* L);
int ListGetCurSel(lua_State* L);
int ListGetItemText(lua_State* L);
int ListDisable(lua_State* L);
int Paste(lua_State* L);

// The map editor and its custom maps (EditorBindings.cpp)
int EditCreate(lua_State* L);
int EditClose(lua_State* L);
int EditAddEntity(lua_State* L);
int EditDelete(lua_State* L);
int EditRun(lua_State* L);
int EditSaveMap(lua_State* L);
int EditRotation(lua_State* L);
int EditCopyCode(lua_State* L);
int EditListMaps(lua_State* L);
int EditOpenMap(lua_State* L);
int EditIsCustomMap(lua_State* L);
int EditReplaceMap(lua_State* L);

// Sound, video and render settings, the frame cap, the game options, and the saving of the settings files (SettingsBindings.cpp)
int GetSoundVolume(lua_State* L);
int GetMusicVolume(lua_State* L);
int SetSoundVolume(lua_State* L);
int SetMusicVolume(lua_State* L);
int IsSound(lua_State* L);
int IsMusic(lua_State* L);
int EnableSound(lua_State* L);
int EnableMusic(lua_State* L);
int SetBrightness(lua_State* L);
int LoadVideoOptions(lua_State* L);
int SaveVideoOptions(lua_State* L);
int ResetRender(lua_State* L);
int SaveConfig(lua_State* L);
int GetMaxAntialiasing(lua_State* L);
int GetMaxTextureFilter(lua_State* L);
int GetFrameCap(lua_State* L);
int SetFrameCap(lua_State* L);
int LoadGameOptions(lua_State* L);
int SaveGameOptions(lua_State* L);
int ResetHelp(lua_State* L);
int SaveGameHelps(lua_State* L);

} // namespace th::host
