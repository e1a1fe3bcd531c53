// The player's settings file on its way in and out: read once and handed to the renderer, the render
// configuration and sound; a missing file is the fatal path's message; what the one writer writes is the
// file players already have, byte for byte, and reads back to the same values.
#include <gtest/gtest.h>

#include <string>

#include "app/ConfigHandOff.h"
#include "fs/FileSystem.h"
#include "game/progress/Settings.h"
#include "render/null/RendererNull.h"
#include "support/FakeSubsystems.h"
#include "support/TempDir.h"

namespace th {
namespace {

using testing::_;

// Every key, as Options has written them all along.
constexpr const char* kFullFile = "fullscreen 1\r\nverticalsync 0\r\nresolution 4\r\nantialiasing 2\r\n"
                                  "brightness 1.500000\r\nsoundvolume 35\r\nmusicvolume 150\r\nissound 1\r\n"
                                  "ismusic 0\r\nshadow 1\r\ntextureresolution 2\r\ntexturefilter 1\r\nmaterial 2\r\n"
                                  "effect 2\r\n";

class ConfigHandOffTest : public testing::Test {
protected:
    void SetUp() override {
        ON_CALL(fakes.renderConfig, GetSettings()).WillByDefault(testing::ReturnRef(quality));
        ON_CALL(fakes.sound, UseSettings(_)).WillByDefault([this](const SoundSettings& s) { audio = s; });
    }
    bool HandOn(std::string& error) {
        return fs.Mount() && HandOnConfig(fs, &renderer, &fakes.renderConfig, &fakes.sound, error);
    }

    FakeSubsystems fakes;
    TempDir dir;
    FileSystem fs{dir.Path()};
    RendererNull renderer;
    RenderSettings quality;
    SoundSettings audio;
};

TEST_F(ConfigHandOffTest, EveryPartGetsItsValuesFromTheOneReading) {
    dir.Write("Config.cfg", kFullFile);
    EXPECT_CALL(fakes.sound, UseSettings(_)).Times(1);
    std::string error;
    ASSERT_TRUE(HandOn(error));
    const VideoSettings& video = *renderer.GetVideoSettings();
    EXPECT_TRUE(video.fullscreen);
    EXPECT_FALSE(video.verticalSync);
    EXPECT_EQ(video.resolution, 4);
    EXPECT_EQ(video.antialiasing, 2);
    EXPECT_FLOAT_EQ(video.brightness, 1.5f);
    // The renderer's back buffer follows the resolution handed on.
    ASSERT_TRUE(renderer.Init());
    int width = 0, height = 0;
    renderer.GetResolution(width, height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    EXPECT_EQ(quality.shadow, 1);
    EXPECT_EQ(quality.textureResolution, 2);
    EXPECT_EQ(quality.textureFilter, 1);
    EXPECT_EQ(quality.material, 2);
    EXPECT_EQ(quality.effect, 2);
    EXPECT_EQ(audio.soundVolume, 35);
    EXPECT_EQ(audio.musicVolume, 150); // as it stands in the file
    EXPECT_TRUE(audio.soundOn);
    EXPECT_FALSE(audio.musicOn);
}

TEST_F(ConfigHandOffTest, AMissingFileHandsNothingOnAndNamesTheFile) {
    EXPECT_CALL(fakes.sound, UseSettings(_)).Times(0);
    renderer.GetVideoSettings()->resolution = 7;
    std::string error;
    EXPECT_FALSE(HandOn(error));
    EXPECT_EQ(error, "Can't find file: .\\Config.cfg");
    EXPECT_EQ(renderer.GetVideoSettings()->resolution, 7);
    // A tool without sound or render configuration leaves them out.
    dir.Write("Config.cfg", "resolution 0\r\n");
    ASSERT_TRUE(fs.Rescan());
    EXPECT_TRUE(HandOnConfig(fs, &renderer, nullptr, nullptr, error));
    EXPECT_EQ(renderer.GetVideoSettings()->resolution, 0);
}

TEST_F(ConfigHandOffTest, TheWriterWritesThePlayersFormatAndItReadsBackTheSame) {
    ConfigValues values;
    values.video =
        VideoSettings{.fullscreen = true, .verticalSync = false, .resolution = 4, .antialiasing = 2, .brightness = 1.5f};
    values.audio = SoundSettings{.soundVolume = 35, .musicVolume = 150, .soundOn = true, .musicOn = false};
    values.quality = RenderSettings{.shadow = 1, .textureResolution = 2, .textureFilter = 1, .material = 2, .effect = 2};
    ASSERT_TRUE(fs.Mount());
    std::string failure;
    ASSERT_TRUE(WriteConfigFile(fs, values, &failure)) << failure;
    EXPECT_EQ(dir.Read("Config.cfg"), kFullFile);
    ConfigValues back;
    ASSERT_TRUE(fs.Rescan());
    ASSERT_TRUE(ReadConfigFile(fs, back));
    EXPECT_EQ(back.video.resolution, 4);
    EXPECT_FLOAT_EQ(back.video.brightness, 1.5f);
    EXPECT_EQ(back.audio.musicVolume, 150);
    EXPECT_EQ(back.quality.effect, 2);
}

} // namespace
} // namespace th
