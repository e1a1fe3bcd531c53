// The two settings files: ".\Config.cfg" (video, sound, render quality) and ".\GameConfig.cfg" (game
// options and help flags). Lines are "key value"; each reader takes its own keys; writers rewrite the whole
// file in a fixed order with CRLF line ends.
#pragma once

#include <functional>
#include <string>

#include "core/SettingsValues.h"
#include "game/GameTypes.h"

namespace th {

class IFile;
class IFileSystem;

inline constexpr const char* kConfigPath = ".\\Config.cfg";
inline constexpr const char* kGameConfigPath = ".\\GameConfig.cfg";
inline constexpr int kHelpPanelCount = 9;
inline constexpr int kSettingsLine = 128;
inline constexpr int kQualitySettingsLine = 256;

// Calls `take` with the key and value text of every "key value" line (read `lineCapacity` bytes at a time).
// A key alone on its line has no value and is skipped.
void ReadSettings(IFile& file, int lineCapacity, const std::function<void(const char* key, const char* value)>& take);

// Integer and real values as the settings files hold them: leading blanks, sign, digits; 0 when none.
int SettingInt(const char* value);
double SettingReal(const char* value);

// Everything ".\Config.cfg" holds, in the records its users take: a new setting is a field of one of them,
// one line in the reader and one in the writer.
struct ConfigValues {
    VideoSettings video;
    SoundSettings audio;
    RenderSettings quality;
};

// Reads every key of ".\Config.cfg" into `values`; keys that are missing keep the values given.
void ReadConfigValues(IFile& file, ConfigValues& values);
// The 14 lines of ".\Config.cfg".
bool WriteConfigValues(IFile& file, const ConfigValues& values);

// The program's one reading of ".\Config.cfg": false when the file is not there (`values` stay as given).
bool ReadConfigFile(IFileSystem& fileSystem, ConfigValues& values);
// The program's one writing of it: the whole file, written safely (a full disk leaves the old file as it
// was); false with the reason for the player in `failure` when it could not be written.
bool WriteConfigFile(IFileSystem& fileSystem, const ConfigValues& values, std::string* failure);

// Reads ".\GameConfig.cfg": the four options and the nine help flags.
void ReadGameConfig(IFile& file, GameOptions& options, bool help[kHelpPanelCount]);
// The first four lines of ".\GameConfig.cfg": the game options (the help flags follow them).
bool WriteGameOptions(IFile& file, const GameOptions& options);
// The 13 lines of ".\GameConfig.cfg".
bool WriteGameConfig(IFile& file, const GameOptions& options, const bool help[kHelpPanelCount]);

} // namespace th
