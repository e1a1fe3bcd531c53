// The game program's command line and its start without a desktop, run for real.
#include <gtest/gtest.h>

#include "support/RunTool.h"

namespace th {
namespace {

TEST(GameProgramTest, OptionsAreAnsweredAndUnknownOnesRefused) {
    const struct {
        const char* args;
        int status;
        const char* says;
    } cases[] = {{"--help", 0, "usage: tarnholt"},
                 {"--version", 0, "Tarnholt "},
                 {"--fullscreen", 2, "unknown option \"--fullscreen\""},
                 {"map.fct", 2, "unknown option"}};
    for (const auto& c : cases) {
        const ToolResult run = RunTool(GAME_PATH, c.args);
        EXPECT_EQ(run.status, c.status) << c.args << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args << ": " << run.output;
    }
}

TEST(GameProgramTest, WithoutADesktopItSaysSoAndEnds) {
    // No display at all: the game must not fall back to drawing nowhere, for ever.
    const ToolResult run =
        RunTool("env", std::string("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 ") + GAME_PATH);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("desktop session"), std::string::npos) << run.output;
}

} // namespace
} // namespace th
