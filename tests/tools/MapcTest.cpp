// mapc on the fixture maps: each broken line is explained in one line, the valid one links, and text and
// binary forms convert into each other bit for bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/RunTool.h"
#include "support/TempDir.h"

namespace th {
namespace {

// Runs the mapc program as a process of its own and judges it by exit status, printed text and the
// bytes of the files it leaves. A text map goes through build into a .fct file, which check, text
// or code then reads; text and code output is fed back into build and uncode to close the circle.
// Each test works in its own TempDir, and a later step there reads what an earlier one wrote, so
// the order of the calls matters. The statuses tell the failures apart: 1 for input that is
// refused, 2 for a command line that is incomplete.
ToolResult Mapc(const std::string& args) { return RunTool(MAPC_PATH, args); }

std::string Fixture(const char* name) { return std::string(MAPS_DIR) + "/" + name; }

TEST(MapcTest, CheckExplainsEveryFixtureInOneLine) {
    TempDir dir;
    const struct {
        const char* map;
        int status;
        const char* line;
    } cases[] = {
        {"line.txt", 0,
         "ok: 10 nodes (1 assembly, 1 body, 1 color, 1 end, 1 engine, 1 start, 4 turnpoint), 1 start nodes linked, "
         "1 assembly nodes\n"},
        {"deadend.txt", 1, "error: a path ends in an empty cell at the turnpoint node (-37.5, -12.5), cell row 15 column 16\n"},
        {"noturn.txt", 1,
         "error: a path changes direction without a turn point at the engine node (-175, 100), cell row 19 column 14\n"},
        {"border.txt", 1, "error: a neighbouring cell lies outside the grid at the end node (375, 0), cell row 15 column 32\n"},
        {"seven.txt", 0,
         "ok: 21 nodes (1 assembly, 1 body, 1 color, 6 end, 1 engine, 7 start, 4 turnpoint), 6 start nodes linked, "
         "1 assembly nodes\n"},
        {"kind0.txt", 1, "error: an entity of kind none (or unknown) has no node\n"},
    };
    for (const auto& c : cases) {
        const std::string out = dir.Path() + "/" + c.map + ".fct";
        // Build has to succeed for the broken maps too: it only converts, and the faults in their
        // paths are found by check.
        ASSERT_EQ(Mapc("build " + Fixture(c.map) + " " + out).status, 0) << c.map;
        const ToolResult check = Mapc("check " + out);
        EXPECT_EQ(check.status, c.status) << c.map;
        // The whole output is compared, not searched, so an extra line or a second error fails the
        // case as well.
        EXPECT_EQ(check.output, c.line) << c.map;
    }
}

TEST(MapcTest, TextAndBinaryRoundTripBitForBit) {
    TempDir dir;
    ASSERT_EQ(Mapc("build " + Fixture("seven.txt") + " " + dir.Path() + "/a.fct").status, 0);
    const ToolResult text = Mapc("text " + dir.Path() + "/a.fct");
    ASSERT_EQ(text.status, 0);
    dir.Write("a.txt", text.output);
    ASSERT_EQ(Mapc("build " + dir.Path() + "/a.txt " + dir.Path() + "/b.fct").status, 0);
    // The bytes going in and coming out are compared, so a value that text prints with too few
    // digits shows up here.
    EXPECT_EQ(dir.Read("a.fct"), dir.Read("b.fct"));
    EXPECT_EQ(Mapc("text " + dir.Path() + "/b.fct").output, text.output);
    // Values that are not round in decimal survive too.
    dir.Write("odd.txt", "time 0.99\ncars 99\nengine big 4 -0.1 1e-7 m\n");
    // 0.99, -0.1 and 1e-7 have no exact binary form, so the printed text must carry enough digits
    // for the second build to arrive at the same bits.
    ASSERT_EQ(Mapc("build " + dir.Path() + "/odd.txt " + dir.Path() + "/odd.fct").status, 0);
    dir.Write("odd2.txt", Mapc("text " + dir.Path() + "/odd.fct").output);
    ASSERT_EQ(Mapc("build " + dir.Path() + "/odd2.txt " + dir.Path() + "/odd2.fct").status, 0);
    EXPECT_EQ(dir.Read("odd.fct"), dir.Read("odd2.fct"));
}

TEST(MapcTest, EveryOfficialMapThroughItsMissionCodeBitForBit) {
    TempDir dir;
    int maps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(GAME_DIR) + "/Map")) {
        if (entry.path().extension() != ".fct") continue;
        ++maps;
        // The path is quoted because a map's file name may hold spaces.
        const ToolResult code = Mapc("code '" + entry.path().string() + "'");
        ASSERT_EQ(code.status, 0) << code.output;
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for the prefix.
        ASSERT_EQ(code.output.rfind("THM2.", 0), 0u) << code.output;
        // Only the first line goes on to uncode: a line break left in it would split the next
        // command.
        const std::string line = code.output.substr(0, code.output.find('\n'));
        ASSERT_EQ(Mapc("uncode " + line + " " + dir.Path() + "/back.fct").status, 0) << entry.path();
        std::ifstream in(entry.path(), std::ios::binary);
        EXPECT_EQ(dir.Read("back.fct"), std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()))
            << entry.path();
    }
    // Without a lower bound, a folder holding no maps would pass with the loop never entered.
    EXPECT_GE(maps, 12);
    const ToolResult refused = Mapc("uncode THM3.AAAAAAAA " + dir.Path() + "/new.fct");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.output, "mapc: refused: made by a newer version\n");
    EXPECT_EQ(dir.Read("new.fct"), ""); // nothing written
    // Three bytes cannot hold even the four-byte time limit that a map file begins with.
    dir.Write("short.fct", "abc");
    EXPECT_EQ(Mapc("code " + dir.Path() + "/short.fct").output,
              "mapc: " + dir.Path() + "/short.fct: too short for a map header\n");
}

TEST(MapcTest, BadInputFailsClearly) {
    TempDir dir;
    EXPECT_EQ(Mapc("--help").status, 0);
    EXPECT_EQ(Mapc("").status, 2);
    EXPECT_EQ(Mapc("check").status, 2);
    EXPECT_EQ(Mapc("text " + dir.Path() + "/missing.fct").status, 1);
    dir.Write("bad.txt", "time 5\ncars 3\nwidget small 1 0 0 m\n");
    const ToolResult bad = Mapc("build " + dir.Path() + "/bad.txt " + dir.Path() + "/bad.fct");
    EXPECT_EQ(bad.status, 1);
    // The faulty entry is the third line of the text, after time and cars, and the message must
    // name that line.
    EXPECT_NE(bad.output.find("line 3: unknown kind \"widget\""), std::string::npos) << bad.output;
    // A file cut inside a record, and a header too short.
    ASSERT_EQ(Mapc("build " + Fixture("line.txt") + " " + dir.Path() + "/whole.fct").status, 0);
    const std::string whole = dir.Read("whole.fct");
    // The five bytes come off the end, so the damage is in the last record. Records are counted
    // from 1 and are not the same as nodes: this fixture has 48 records but links only 10 nodes.
    dir.Write("cut.fct", whole.substr(0, whole.size() - 5));
    const ToolResult cut = Mapc("check " + dir.Path() + "/cut.fct");
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.output.find("error: the file ends inside record 48"), std::string::npos) << cut.output;
    dir.Write("short.fct", "abc");
    EXPECT_EQ(Mapc("check " + dir.Path() + "/short.fct").status, 1);
    dir.Write("zero.txt", "time 0\ncars 3\n");
    // Build takes a time limit of zero; the range is judged by check.
    ASSERT_EQ(Mapc("build " + dir.Path() + "/zero.txt " + dir.Path() + "/zero.fct").status, 0);
    EXPECT_EQ(Mapc("check " + dir.Path() + "/zero.fct").output, "error: time limit of 0.000000 minutes is not within 0-60\n");
    // Under a second, the mission would end at once; every limit under ten seconds is refused the same way.
    dir.Write("instant.txt", "time 0.01\ncars 3\n");
    ASSERT_EQ(Mapc("build " + dir.Path() + "/instant.txt " + dir.Path() + "/instant.fct").status, 0);
    // 0.01 minutes is 0.6 s, which lies within 0-60 minutes and so gets past the range test, then
    // fails the ten-second one. The message cuts to whole seconds, hence 0 s.
    EXPECT_EQ(Mapc("check " + dir.Path() + "/instant.fct").output, "error: time limit of 0 s is under 10 s\n");
    // A record without a model path is one the game refuses to load.
    dir.Write("nomodel.txt", "time 5\ncars 3\nstart small 1 -12.5 12.5 m\npath small 3 12.5 12.5\n");
    ASSERT_EQ(Mapc("build " + dir.Path() + "/nomodel.txt " + dir.Path() + "/nomodel.fct").status, 0);
    // The start record has the model path "m", so the path record after it, number 2, is the one
    // named.
    EXPECT_EQ(Mapc("check " + dir.Path() + "/nomodel.fct").output,
              "error: record 2 has no model path; the game cannot load it\n");
    // Two records on one cell: the editor could not open it as it would play.
    const std::string turn = "turnpoint small 1 12.5 12.5 .\\Entity\\TurnPoint\\TurnPoint.mdl\n";
    dir.Write("stacked.txt", "time 5\ncars 3\n" + turn + turn);
    ASSERT_EQ(Mapc("build " + dir.Path() + "/stacked.txt " + dir.Path() + "/stacked.fct").status, 0);
    EXPECT_EQ(Mapc("check " + dir.Path() + "/stacked.fct").output,
              "error: record 2 stands on a cell of record 1 (row 17, column 17)\n");
    // The count line must match the records that follow.
    dir.Write("count.txt", "time 5\ncars 3\ncount 3\nstart small 1 -12.5 12.5 m\n");
    // Unlike the faults above, this one stops build itself. The count line is optional: the other
    // texts here leave it out and still build.
    const ToolResult count = Mapc("build " + dir.Path() + "/count.txt " + dir.Path() + "/count.fct");
    EXPECT_EQ(count.status, 1);
    EXPECT_NE(count.output.find("the count line says 3 records but the text has 1"), std::string::npos) << count.output;
}

} // namespace
} // namespace th
