// Settings files: the line reader shared by every owner of a key, and the two writers in their fixed order.
#include "game/progress/Settings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"

namespace th {

// Cuts each line in place at its first blank and hands out pointers into one buffer, which the
// next read overwrites, so `take` must convert or copy both texts before it returns. "resolution
// 3" arrives as "resolution" and "3"; further blanks stay in the value.
void ReadSettings(IFile& file, int lineCapacity, const std::function<void(const char*, const char*)>& take) {
    // A capacity below 2 is raised to 2, room for one character and the terminating zero; this
    // also keeps a negative number from turning into a huge size_t.
    std::vector<char> line(static_cast<size_t>(lineCapacity > 1 ? lineCapacity : 2));
    while (!file.IsEOF()) {
        // Emptied first, so that a read that stores nothing looks like an empty line and not like
        // the last key again.
        line[0] = '\0';
        // The position before the read is the test for progress: without it, a read that moves
        // nothing while IsEOF stays false would loop forever.
        const int before = file.Tell();
        file.ReadLine(line.data(), static_cast<int>(line.size()));
        if (file.Tell() == before) break; // nothing more could be read
        // A loose line keeps its line feed; it is no part of the value.
        if (char* lf = std::strchr(line.data(), '\n')) *lf = '\0';
        char* blank = std::strchr(line.data(), ' ');
        if (!blank) continue; // a key alone: no value to convert
        *blank = '\0';
        // For a line that ends in its blank the value is the empty text, which SettingInt turns
        // into 0.
        take(line.data(), blank + 1);
    }
}

// Conversion stops at the first character that is no digit, so "80\r" gives 80 and "abc" gives 0.
// Too large a number is held at the limit: "3000000000" gives 2147483647, through the tests below
// where long is 64 bits wide and through strtol itself where it is 32.
int SettingInt(const char* value) {
    errno = 0;
    const long v = std::strtol(value, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double SettingReal(const char* value) { return std::strtod(value, nullptr); }

// Values are stored as their lines come, so the order in the file is free, the last of two equal
// keys wins and an unknown key is passed over.
void ReadConfigValues(IFile& file, ConfigValues& v) {
    ReadSettings(file, kQualitySettingsLine, [&v](const char* key, const char* value) {
        const auto is = [key](const char* k) { return std::strcmp(key, k) == 0; };
        // Any number but 0 means on: "fullscreen 2" reads as true and is written back as 1.
        if (is("fullscreen")) v.video.fullscreen = SettingInt(value) != 0;
        else if (is("verticalsync")) v.video.verticalSync = SettingInt(value) != 0;
        else if (is("resolution")) v.video.resolution = SettingInt(value);
        else if (is("antialiasing")) v.video.antialiasing = SettingInt(value);
        else if (is("brightness")) v.video.brightness = static_cast<float>(SettingReal(value));
        else if (is("soundvolume")) v.audio.soundVolume = SettingInt(value);
        else if (is("musicvolume")) v.audio.musicVolume = SettingInt(value);
        else if (is("issound")) v.audio.soundOn = SettingInt(value) != 0;
        else if (is("ismusic")) v.audio.musicOn = SettingInt(value) != 0;
        else if (is("shadow")) v.quality.shadow = SettingInt(value) != 0 ? 1 : 0;
        else if (is("textureresolution")) v.quality.textureResolution = SettingInt(value);
        else if (is("texturefilter")) v.quality.textureFilter = SettingInt(value);
        else if (is("material")) v.quality.material = SettingInt(value);
        else if (is("effect")) v.quality.effect = SettingInt(value);
    });
}

// Every line is tried even after one has failed; each Printf that returns more than 0 counts as
// one, and only the full count is success. A new line here must raise the 14 below as well, or
// each write reports failure.
bool WriteConfigValues(IFile& file, const ConfigValues& v) {
    int n = 0;
    n += file.Printf("fullscreen %d\r\n", v.video.fullscreen ? 1 : 0) > 0;
    n += file.Printf("verticalsync %d\r\n", v.video.verticalSync ? 1 : 0) > 0;
    n += file.Printf("resolution %d\r\n", v.video.resolution) > 0;
    n += file.Printf("antialiasing %d\r\n", v.video.antialiasing) > 0;
    // %f writes six decimals, so 0.5 becomes "0.500000".
    n += file.Printf("brightness %f\r\n", static_cast<double>(v.video.brightness)) > 0;
    n += file.Printf("soundvolume %d\r\n", v.audio.soundVolume) > 0;
    n += file.Printf("musicvolume %d\r\n", v.audio.musicVolume) > 0;
    n += file.Printf("issound %d\r\n", v.audio.soundOn ? 1 : 0) > 0;
    n += file.Printf("ismusic %d\r\n", v.audio.musicOn ? 1 : 0) > 0;
    n += file.Printf("shadow %d\r\n", v.quality.shadow ? 1 : 0) > 0;
    n += file.Printf("textureresolution %d\r\n", v.quality.textureResolution) > 0;
    n += file.Printf("texturefilter %d\r\n", v.quality.textureFilter) > 0;
    n += file.Printf("material %d\r\n", v.quality.material) > 0;
    n += file.Printf("effect %d\r\n", v.quality.effect) > 0;
    return n == 14;
}

bool ReadConfigFile(IFileSystem& fileSystem, ConfigValues& values) {
    IFile* file = fileSystem.Open(kConfigPath, FileRead);
    if (!file) return false;
    ReadConfigValues(*file, values);
    fileSystem.Close(file);
    return true;
}

// The result of WriteConfigValues goes back through the lambda, so a single line that failed is
// reported to SafeWriteFile as a failed write.
bool WriteConfigFile(IFileSystem& fileSystem, const ConfigValues& values, std::string* failure) {
    return SafeWriteFile(
        fileSystem, kConfigPath, [&values](IFile& f) { return WriteConfigValues(f, values); }, failure);
}

// The flags' keys are "h0" to "h8", exactly two characters, and the digit is the index: "h3 1"
// sets help[3]. The '8' is the last index for kHelpPanelCount and must change with it. Flags and
// options whose keys are missing keep what the caller put there.
void ReadGameConfig(IFile& file, GameOptions& options, bool help[kHelpPanelCount]) {
    ReadSettings(file, kSettingsLine, [&](const char* key, const char* value) {
        if (std::strcmp(key, "mouse") == 0) options.mouseSpeed = SettingInt(value);
        else if (std::strcmp(key, "keyboard") == 0) options.keyboardSpeed = SettingInt(value);
        else if (std::strcmp(key, "tooltip") == 0) options.tooltip = SettingInt(value) != 0;
        else if (std::strcmp(key, "help") == 0) options.help = SettingInt(value) != 0;
        else if (key[0] == 'h' && key[1] >= '0' && key[1] <= '8' && key[2] == '\0') help[key[1] - '0'] = SettingInt(value) != 0;
    });
}

bool WriteGameOptions(IFile& file, const GameOptions& options) {
    int n = 0;
    n += file.Printf("mouse %d\r\n", options.mouseSpeed) > 0;
    n += file.Printf("keyboard %d\r\n", options.keyboardSpeed) > 0;
    n += file.Printf("tooltip %d\r\n", options.tooltip ? 1 : 0) > 0;
    n += file.Printf("help %d\r\n", options.help ? 1 : 0) > 0;
    return n == 4;
}

// The options count as 4 or as nothing, so one failed option line leaves at most 9 and the sum
// cannot reach 13, which is 4 options and 9 flags.
bool WriteGameConfig(IFile& file, const GameOptions& options, const bool help[kHelpPanelCount]) {
    int n = WriteGameOptions(file, options) ? 4 : 0;
    for (int i = 0; i < kHelpPanelCount; ++i)
        n += file.Printf("h%d %d\r\n", i, help[i] ? 1 : 0) > 0;
    return n == 13;
}

} // namespace th
