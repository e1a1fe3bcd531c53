// The 66 host functions, grouped as the scripts see them: game and session, widgets, editor, sound, video,
// missions and options, platform. Missing or wrong arguments read as nil text or 0; a name that finds no
// widget makes a function do nothing or return its stated default.
#include "script/ScriptFunctions.h"

#include <unistd.h>

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/FramePacing.h"
#include "core/IConsole.h"
#include "core/IEngine.h"
#include "core/ISystem.h"
#include "core/Process.h"
#include "core/ProgramFolder.h"
#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"
#include "game/session/IGame.h"
#include "game/session/IGameEdit.h"
#include "game/progress/Settings.h"
#include "render/Renderer.h"
#include "render/post/RenderConfig.h"
#include "sound/ISound.h"
#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace th {
namespace {

constexpr const char* kSavePath = ".\\Save.save";
// Beside the game's executable, which is not in the working folder of an installed game.
constexpr const char* kRestartProgram = "restart";

// --- Arguments and results ----------------------------------------------------------------------------------

const char* TextArg(lua_State* L, int i) {
    const int type = lua_type(L, i);
    return type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tostring(L, i) : nullptr;
}

double Number(lua_State* L, int i) { return lua_isnumber(L, i) ? lua_tonumber(L, i) : 0; }

// Truncated toward zero; values an int cannot hold are pinned to its range.
int Integer(lua_State* L, int i) {
    const double v = std::trunc(Number(L, i));
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

bool Flag(lua_State* L, int i) { return Integer(L, i) != 0; }

int PushFlag(lua_State* L, bool value) {
    lua_pushnumber(L, value ? 1 : 0);
    return 1;
}

int PushNumber(lua_State* L, double value) {
    lua_pushnumber(L, value);
    return 1;
}

template <class T>
T* Find(lua_State* L, int i = 1) {
    const char* name = TextArg(L, i);
    if (!name || !g_uiManager) return nullptr;
    return dynamic_cast<T*>(g_uiManager->FindUI(name));
}

// --- Settings files -------------------------------------------------------------------------------------------

// A settings file that could not be written is the player's to know about; false, for the caller's result.
bool Told(const std::string& failure) {
    if (g_game) g_game->ShowNotice(failure.c_str());
    else if (g_engine) g_engine->Warning("%s\n", failure.c_str());
    return false;
}

bool SaveConfigFile() {
    if (!g_fileSystem || !g_renderer || !g_renderConfig) return false;
    ConfigValues values;
    // What this program does not hold live (sound without a sound system) is kept from the file.
    if (IFile* file = g_fileSystem->Open(kConfigPath, FileRead)) {
        ReadConfigValues(*file, values);
        g_fileSystem->Close(file);
    }
    if (const VideoSettings* video = g_renderer->GetVideoSettings()) values.video = *video;
    values.quality = g_renderConfig->GetSettings();
    if (g_sound) {
        values.soundVolume = g_sound->GetSoundVolume();
        values.musicVolume = g_sound->GetMusicVolume();
        values.sound = g_sound->IsSoundEnabled();
        values.music = g_sound->IsMusicEnabled();
    }
    std::string failure;
    if (!SafeWriteFile(*g_fileSystem, kConfigPath, [&](IFile& f) { return WriteConfigValues(f, values); }, &failure))
        return Told(failure);
    // The frame cap has a file of its own; once written, the settings are the player's own choice.
    if (!g_engine) return true;
    const std::string frameRate = FormatFrameRateSettings(FrameRateSettings{g_engine->GetFrameCap()});
    return SafeWriteBytes(*g_fileSystem, kFrameRatePath, frameRate, &failure) || Told(failure);
}

bool SaveGameConfigFile() {
    if (!g_fileSystem || !g_game) return false;
    std::string failure;
    const bool saved = SafeWriteFile(
        *g_fileSystem, kGameConfigPath,
        [](IFile& f) {
            const bool ok = WriteGameOptions(f, g_game->GetGameOptions());
            g_game->WriteHelpFlags(&f);
            return ok;
        },
        &failure);
    return saved || Told(failure);
}

// --- Game and session ---------------------------------------------------------------------------------------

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

// --- Widgets --------------------------------------------------------------------------------------------------

int ShowUI(lua_State* L) {
    if (UI* w = Find<UI>(L)) w->SetVisible(true);
    return 0;
}

int HideUI(lua_State* L) {
    if (UI* w = Find<UI>(L)) w->SetVisible(false);
    return 0;
}

int ActiveUI(lua_State* L) {
    if (g_uiManager) g_uiManager->SetFocus(Find<UI>(L));
    return 0;
}

int SetUIAlpha(lua_State* L) {
    if (UI* w = Find<UI>(L)) w->SetAlpha(static_cast<float>(static_cast<unsigned>(Integer(L, 2)) & 0xFFu));
    return 0;
}

int SetTextText(lua_State* L) {
    if (Text* w = Find<Text>(L)) w->SetText(TextArg(L, 2));
    return 0;
}

int SetTextColor(lua_State* L) {
    if (Text* w = Find<Text>(L))
        w->SetColor(Color{static_cast<float>(Number(L, 2)), static_cast<float>(Number(L, 3)),
                          static_cast<float>(Number(L, 4)), static_cast<float>(Number(L, 5))});
    return 0;
}

int IsCheckButtonCheck(lua_State* L) {
    CheckButton* w = Find<CheckButton>(L);
    return PushFlag(L, w && w->IsChecked());
}

int SetCheckButtonCheck(lua_State* L) {
    if (CheckButton* w = Find<CheckButton>(L)) w->SetChecked(Flag(L, 2));
    return 0;
}

int GetEditBoxText(lua_State* L) {
    EditBox* w = Find<EditBox>(L);
    if (w) lua_pushstring(L, w->GetText());
    else lua_pushnil(L);
    return 1;
}

int SetEditBoxText(lua_State* L) {
    if (EditBox* w = Find<EditBox>(L)) w->SetText(TextArg(L, 2));
    return 0;
}

int ActiveEditBox(lua_State* L) {
    if (EditBox* w = Find<EditBox>(L)) w->SetActive(Flag(L, 2));
    return 0;
}

int SetProgressPos(lua_State* L) {
    if (Progress* w = Find<Progress>(L)) w->SetPos(Integer(L, 2));
    return 0;
}

int ProgressStep(lua_State* L) {
    if (Progress* w = Find<Progress>(L)) w->Step();
    return 0;
}

int ComboBoxInsert(lua_State* L) {
    if (ComboBox* w = Find<ComboBox>(L)) w->InsertString(TextArg(L, 2));
    return 0;
}

int GetComboBoxCurSel(lua_State* L) {
    ComboBox* w = Find<ComboBox>(L);
    return PushNumber(L, w ? w->GetCurSel() : 0);
}

int SetComboBoxCurSel(lua_State* L) {
    if (ComboBox* w = Find<ComboBox>(L)) w->SetCurSel(Integer(L, 2));
    return 0;
}

int ComboBoxClear(lua_State* L) {
    if (ComboBox* w = Find<ComboBox>(L)) w->Clear();
    return 0;
}

int GetSliderPos(lua_State* L) {
    Slider* w = Find<Slider>(L);
    return PushNumber(L, w ? w->GetPos() : 0);
}

int SetSliderPos(lua_State* L) {
    if (Slider* w = Find<Slider>(L)) w->SetPos(Integer(L, 2));
    return 0;
}

int SetSliderRange(lua_State* L) {
    if (Slider* w = Find<Slider>(L)) w->SetRange(Integer(L, 2), Integer(L, 3));
    return 0;
}

int ListClear(lua_State* L) {
    if (List* w = Find<List>(L)) {
        w->ClearItems();
        w->ClearPictures();
    }
    return 0;
}

int ListInsertPicture(lua_State* L) {
    if (List* w = Find<List>(L)) w->InsertPicture(TextArg(L, 2));
    return 0;
}

int ListInsertColumn(lua_State* L) {
    if (List* w = Find<List>(L)) w->InsertColumn(TextArg(L, 2), Integer(L, 3));
    return 0;
}

int ListInsertItem(lua_State* L) {
    if (List* w = Find<List>(L)) w->InsertItem(Integer(L, 2), TextArg(L, 3), Integer(L, 4));
    return 0;
}

int ListGetCurSel(lua_State* L) {
    List* w = Find<List>(L);
    return PushNumber(L, w ? w->GetCurSel() : 0);
}

int ListGetItemText(lua_State* L) {
    List* w = Find<List>(L);
    const char* text = w ? w->GetItemText(Integer(L, 2), Integer(L, 3)) : nullptr;
    if (text) lua_pushstring(L, text);
    else lua_pushnil(L);
    return 1;
}

int ListDisable(lua_State* L) {
    if (List* w = Find<List>(L)) w->SetItemDisabled(Integer(L, 2), Flag(L, 3));
    return 0;
}

// --- Map editor -----------------------------------------------------------------------------------------------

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

// --- Sound ----------------------------------------------------------------------------------------------------

int GetSoundVolume(lua_State* L) { return PushNumber(L, g_sound ? g_sound->GetSoundVolume() : 0); }
int GetMusicVolume(lua_State* L) { return PushNumber(L, g_sound ? g_sound->GetMusicVolume() : 0); }

int SetSoundVolume(lua_State* L) {
    if (g_sound) g_sound->SetSoundVolume(Integer(L, 1));
    return 0;
}

int SetMusicVolume(lua_State* L) {
    if (g_sound) g_sound->SetMusicVolume(Integer(L, 1));
    return 0;
}

int IsSound(lua_State* L) { return PushFlag(L, g_sound && g_sound->IsSoundEnabled()); }
int IsMusic(lua_State* L) { return PushFlag(L, g_sound && g_sound->IsMusicEnabled()); }

int EnableSound(lua_State* L) {
    if (g_sound) g_sound->SetSoundEnabled(Number(L, 1) != 0);
    return 0;
}

int EnableMusic(lua_State* L) {
    if (g_sound) g_sound->SetMusicEnabled(Number(L, 1) != 0);
    return 0;
}

// --- Video and render settings ----------------------------------------------------------------------------------

int SetBrightness(lua_State* L) {
    VideoSettings* video = g_renderer ? g_renderer->GetVideoSettings() : nullptr;
    if (!video) return 0;
    video->brightness = static_cast<float>(Integer(L, 1));
    g_renderer->ApplyBrightness();
    return 0;
}

int LoadVideoOptions(lua_State* L) {
    VideoSettings video;
    RenderSettings quality;
    if (g_renderer && g_renderer->GetVideoSettings()) video = *g_renderer->GetVideoSettings();
    if (g_renderConfig) quality = g_renderConfig->GetSettings();
    const double values[10] = {static_cast<double>(video.resolution), static_cast<double>(video.antialiasing / 2),
                               static_cast<double>(quality.textureResolution), static_cast<double>(quality.textureFilter),
                               static_cast<double>(quality.material), static_cast<double>(quality.effect),
                               video.fullscreen ? 1.0 : 0.0, video.verticalSync ? 1.0 : 0.0,
                               quality.shadow ? 1.0 : 0.0, static_cast<double>(video.brightness)};
    for (double v : values) lua_pushnumber(L, v);
    return 10;
}

int SaveVideoOptions(lua_State* L) {
    VideoSettings* video = g_renderer ? g_renderer->GetVideoSettings() : nullptr;
    if (!video || !g_renderConfig) return 0;
    g_renderer->SetResolution(Integer(L, 1));
    const long long samples = 2LL * Integer(L, 2);
    video->antialiasing = static_cast<int>(std::clamp<long long>(samples, std::numeric_limits<int>::min(),
                                                                 std::numeric_limits<int>::max()));
    RenderSettings& quality = g_renderConfig->GetSettings();
    quality.textureResolution = Integer(L, 3);
    quality.textureFilter = Integer(L, 4);
    quality.material = Integer(L, 5);
    quality.effect = Integer(L, 6);
    video->fullscreen = Number(L, 7) != 0;
    video->verticalSync = Number(L, 8) != 0;
    quality.shadow = Number(L, 9) != 0 ? 1 : 0;
    // The brightness chosen, as chosen (the options slider goes in tenths), shown at once.
    video->brightness = static_cast<float>(Number(L, 10));
    g_renderer->ApplyBrightness();
    return 0;
}

int ResetRender(lua_State* L) {
    if (g_system) g_system->SetFullscreen(Number(L, 1) != 0);
    return 0;
}

int SaveConfig(lua_State*) {
    SaveConfigFile();
    return 0;
}

// The frame cap (frames a second, 0 for none), which "SaveConfig" writes with the other settings.
// The most samples the device can draw with (0: none), so that Options offers only counts that come out.
int GetMaxAntialiasing(lua_State* L) {
    const RendererCaps* caps = g_renderer ? g_renderer->GetCaps() : nullptr;
    lua_pushnumber(L, caps ? caps->maxSamples : 0);
    return 1;
}

// The highest texture filter Options offers: 2 (anisotropic), or 1 (trilinear) on a software rasteriser,
// whose anisotropic path costs as much at 2x as at 8x and drops some views to a few frames a second.
int GetMaxTextureFilter(lua_State* L) {
    const RendererCaps* caps = g_renderer ? g_renderer->GetCaps() : nullptr;
    lua_pushnumber(L, caps && caps->softwareRasterizer ? 1 : 2);
    return 1;
}

int GetFrameCap(lua_State* L) {
    lua_pushnumber(L, g_engine ? g_engine->GetFrameCap() : kDefaultFrameCap);
    return 1;
}

int SetFrameCap(lua_State* L) {
    if (g_engine) g_engine->SetFrameCap(static_cast<int>(std::clamp<long long>(Integer(L, 1), 0, kMaxFrameCap)));
    return 0;
}

// --- Missions and game options ----------------------------------------------------------------------------------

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
int PushText(lua_State* L, const std::string& text) {
    lua_pushstring(L, text.c_str());
    return 1;
}
int EditCopyCode(lua_State* L) { return PushText(L, g_gameEdit ? g_gameEdit->CopyMissionCode() : "Not copied"); }
int CheckPastedCode(lua_State* L) { return PushText(L, g_game ? g_game->CheckPastedCode() : "Refused"); }
int AddPastedMission(lua_State* L) { return PushText(L, g_game ? g_game->AddPastedMission(TextArg(L, 1)) : "Refused"); }
// The editor's custom maps: listed, opened, and saved over after the player said yes.
int EditListMaps(lua_State* L) {
    if (g_gameEdit) g_gameEdit->ListCustomMaps(TextArg(L, 1));
    return 0;
}
int EditOpenMap(lua_State* L) { return PushFlag(L, g_gameEdit && g_gameEdit->OpenMap(TextArg(L, 1))); }
int EditIsCustomMap(lua_State* L) { return PushFlag(L, g_gameEdit && g_gameEdit->IsCustomMap(TextArg(L, 1))); }
int EditReplaceMap(lua_State* L) { return PushFlag(L, g_gameEdit && g_gameEdit->ReplaceMap(TextArg(L, 1))); }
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

int LoadGameOptions(lua_State* L) {
    GameOptions options;
    if (g_game) options = g_game->GetGameOptions();
    lua_pushnumber(L, options.mouseSpeed);
    lua_pushnumber(L, options.keyboardSpeed);
    lua_pushnumber(L, options.tooltip ? 1 : 0);
    lua_pushnumber(L, options.help ? 1 : 0);
    return 4;
}

int SaveGameOptions(lua_State* L) {
    if (!g_game) return 0;
    GameOptions& options = g_game->GetGameOptions();
    options.mouseSpeed = Integer(L, 1);
    options.keyboardSpeed = Integer(L, 2);
    options.tooltip = Number(L, 3) != 0;
    options.help = Number(L, 4) != 0;
    SaveGameConfigFile();
    return 0;
}

int ResetHelp(lua_State*) {
    if (g_game) g_game->ResetHelp();
    return 0;
}

int SaveGameHelps(lua_State*) {
    SaveGameConfigFile();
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

// --- Platform -------------------------------------------------------------------------------------------------

int Paste(lua_State* L) {
    std::string clip;
    if (!g_system || !g_system->GetClipboardText(clip)) return 0;
    if (EditBox* edit = Find<EditBox>(L)) edit->SetText(clip.c_str());
    else if (Text* text = Find<Text>(L)) text->SetText(clip.c_str());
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

std::span<const ScriptFunction> ScriptFunctionTable() { return kFunctions; }

} // namespace th
