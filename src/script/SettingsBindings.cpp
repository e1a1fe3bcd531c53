// The host functions of the Options page: sound, video and render settings, the frame cap, the game options
// and help flags, and the saving of the settings files through their one writer each.
#include "script/ScriptBindings.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/FramePacing.h"
#include "core/IEngine.h"
#include "core/ISystem.h"
#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"
#include "game/progress/Settings.h"
#include "game/session/IGame.h"
#include "render/Renderer.h"
#include "render/post/RenderConfig.h"
#include "script/ScriptArgs.h"
#include "sound/ISound.h"

namespace th::host {
namespace {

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
    ReadConfigFile(*g_fileSystem, values);
    if (const VideoSettings* video = g_renderer->GetVideoSettings()) values.video = *video;
    values.quality = g_renderConfig->GetSettings();
    if (g_sound) values.audio = g_sound->GetSettings();
    std::string failure;
    if (!WriteConfigFile(*g_fileSystem, values, &failure)) return Told(failure);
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

} // namespace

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
    const int antialiasingLevel = video.antialiasing / 2; // the Options page counts the samples in twos
    const double values[10] = {static_cast<double>(video.resolution),
                               static_cast<double>(antialiasingLevel),
                               static_cast<double>(quality.textureResolution),
                               static_cast<double>(quality.textureFilter),
                               static_cast<double>(quality.material),
                               static_cast<double>(quality.effect),
                               video.fullscreen ? 1.0 : 0.0,
                               video.verticalSync ? 1.0 : 0.0,
                               quality.shadow ? 1.0 : 0.0,
                               static_cast<double>(video.brightness)};
    for (double v : values)
        lua_pushnumber(L, v);
    return 10;
}

int SaveVideoOptions(lua_State* L) {
    VideoSettings* video = g_renderer ? g_renderer->GetVideoSettings() : nullptr;
    if (!video || !g_renderConfig) return 0;
    g_renderer->SetResolution(Integer(L, 1));
    const long long samples = 2LL * Integer(L, 2);
    video->antialiasing =
        static_cast<int>(std::clamp<long long>(samples, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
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

} // namespace th::host
