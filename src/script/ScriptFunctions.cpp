// The 87 host functions in their registration order, as the scripts see them: game and session, widgets,
// editor, sound, video, missions and options, platform, then this platform's and the game's additions. The
// functions themselves are in the files of their jobs (see ScriptBindings.h).
#include "script/ScriptFunctions.h"

#include <iterator>

#include "script/ScriptBindings.h"

namespace th {
namespace {

using namespace host;

constexpr ScriptFunction kFunctions[] = {
    {"RestartApp", RestartApp},
    {"QuitGame", QuitGame},
    {"StopGame", StopGame},
    {"LoadGame", LoadGame},
    {"ReloadGame", ReloadGame},
    {"SetGameState", SetGameState},
    {"ConsoleCmd", ConsoleCmd},
    {"ShowUI", ShowUI},
    {"HideUI", HideUI},
    {"ActiveUI", ActiveUI},
    {"SetUIAlpha", SetUIAlpha},
    {"SetTextText", SetTextText},
    {"SetTextColor", SetTextColor},
    {"IsCheckButtonCheck", IsCheckButtonCheck},
    {"SetCheckButtonCheck", SetCheckButtonCheck},
    {"GetEditBoxText", GetEditBoxText},
    {"SetEditBoxText", SetEditBoxText},
    {"ActiveEditBox", ActiveEditBox},
    {"SetProgressPos", SetProgressPos},
    {"ProgressStep", ProgressStep},
    {"ComboBoxInsert", ComboBoxInsert},
    {"GetComboBoxCurSel", GetComboBoxCurSel},
    {"SetComboBoxCurSel", SetComboBoxCurSel},
    {"ComboBoxClear", ComboBoxClear},
    {"GetSliderPos", GetSliderPos},
    {"SetSliderPos", SetSliderPos},
    {"SetSliderRange", SetSliderRange},
    {"ListClear", ListClear},
    {"ListInsertPicture", ListInsertPicture},
    {"ListInsertColumn", ListInsertColumn},
    {"ListInsertItem", ListInsertItem},
    {"ListGetCurSel", ListGetCurSel},
    {"ListGetItemText", ListGetItemText},
    {"ListDisable", ListDisable},
    {"EditCreate", EditCreate},
    {"EditClose", EditClose},
    {"EditAddEntity", EditAddEntity},
    {"EditDelete", EditDelete},
    {"EditRun", EditRun},
    {"EditSaveMap", EditSaveMap},
    {"EditRotation", EditRotation},
    {"GetSoundVolume", GetSoundVolume},
    {"GetMusicVolume", GetMusicVolume},
    {"SetSoundVolume", SetSoundVolume},
    {"SetMusicVolume", SetMusicVolume},
    {"IsSound", IsSound},
    {"IsMusic", IsMusic},
    {"EnableSound", EnableSound},
    {"EnableMusic", EnableMusic},
    {"SetBrightness", SetBrightness},
    {"LoadVideoOptions", LoadVideoOptions},
    {"SaveVideoOptions", SaveVideoOptions},
    {"ResetRender", ResetRender},
    {"SaveConfig", SaveConfig},
    {"LoadMap", LoadMap},
    {"Restart", Restart},
    {"Continue", Continue},
    {"LoadGameOptions", LoadGameOptions},
    {"SaveGameOptions", SaveGameOptions},
    {"ResetHelp", ResetHelp},
    {"SaveGameHelps", SaveGameHelps},
    {"SetGameMode", SetGameMode},
    {"SurvivalShow", SurvivalShow},
    {"EditShow", EditShow},
    {"Paste", Paste},
    {"OpenWeb", OpenWeb},
    // Additions of this platform.
    {"GetFrameCap", GetFrameCap},
    {"SetFrameCap", SetFrameCap},
    // The game's own additions: speed, replays and hints.
    {"SetGameSpeed", SetGameSpeed},
    {"GetGameSpeed", GetGameSpeed},
    {"WatchReplay", WatchReplay},
    {"ShowHint", ShowHint},
    // Custom missions: codes to share them, and deleting them.
    {"EditCopyCode", EditCopyCode},
    {"CheckPastedCode", CheckPastedCode},
    {"AddPastedMission", AddPastedMission},
    {"DeleteMission", DeleteMission},
    {"EditListMaps", EditListMaps},
    {"EditOpenMap", EditOpenMap},
    {"EditIsCustomMap", EditIsCustomMap},
    {"EditReplaceMap", EditReplaceMap},
    // The Controls page.
    {"ListKeys", ListKeys},
    {"CaptureKey", CaptureKey},
    {"ResetKeys", ResetKeys},
    {"GetMaxAntialiasing", GetMaxAntialiasing},
    {"GetMaxTextureFilter", GetMaxTextureFilter},
    // A best run saved as an animation.
    {"SaveAnimation", SaveAnimation},
    {"CancelAnimation", CancelAnimation},
};
static_assert(std::size(kFunctions) == 87);

} // namespace

// The span only views the constant table, which lives for the whole run, so the caller may keep it
// and has nothing to free.
std::span<const ScriptFunction> ScriptFunctionTable() { return kFunctions; }

} // namespace th
