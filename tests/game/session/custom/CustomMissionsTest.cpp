// The player's own missions through the real session: a pasted code checked, named and added as the same
// bytes, bad codes and names refused with their reason and nothing written, official missions that stay and
// custom ones that delete, and the results a deleted mission takes with it (but never an official mission's).
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/maps/MissionCode.h"
#include "game/progress/SaveBytes.h"
#include "game/session/SessionFixture.h"

namespace th {
namespace {

class CustomMissionsTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        WriteMap("CustomMap/Mine.fct", "line.txt", "5", "2");
    }
    int RowOf(const std::string& name) const {
        for (size_t r = 0; r < mapList.rows.size(); ++r)
            if (mapList.rows[r].cells.size() > 1 && mapList.rows[r].cells[1] == name) return static_cast<int>(r);
        return -1;
    }
};

TEST_F(CustomMissionsTest, APastedCodeIsAddedUnderItsNameAndACustomMissionDeletes) {
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    system.clipboard = EncodeMissionCode(dir.Read("CustomMap/Mine.fct"));
    EXPECT_EQ(game.CheckPastedCode(), "");
    EXPECT_EQ(game.AddPastedMission("Mine"), "A file named 'Mine' already exists");
    EXPECT_EQ(game.AddPastedMission("  "), "Give the mission a name");
    EXPECT_EQ(game.AddPastedMission("a/b"), "Invalid map name: a/b");
    EXPECT_EQ(game.AddPastedMission(" From a friend "), "");
    EXPECT_EQ(dir.Read("CustomMap/From a friend.fct"), dir.Read("CustomMap/Mine.fct"));
    EXPECT_GE(RowOf("From a friend"), 0) << "the list shows the new mission";
    // The code checked when the dialog opened is the one added, though the clipboard changed meanwhile.
    EXPECT_EQ(game.CheckPastedCode(), "");
    system.clipboard = "hello";
    EXPECT_EQ(game.AddPastedMission("Checked"), "");
    EXPECT_EQ(dir.Read("CustomMap/Checked.fct"), dir.Read("CustomMap/Mine.fct"));
    ASSERT_TRUE(game.DeleteCustomMission(RowOf("Checked")));

    for (const char* bad : {"hello", "THM9.AAAA"}) {
        system.clipboard = bad;
        const std::string why = game.CheckPastedCode();
        std::string bytes, reason;
        ASSERT_FALSE(ReadMissionCode(bad, bytes, reason));
        EXPECT_EQ(why, MissionCodeRefusal(reason)) << why; // in the player's words
        EXPECT_EQ(game.AddPastedMission("Bad"), why);
    }
    EXPECT_EQ(dir.Read("CustomMap/Bad.fct"), "");

    EXPECT_FALSE(game.DeleteCustomMission(0)); // official missions stay
    EXPECT_NE(dir.Read("Map/A Line.fct"), "");
    ASSERT_TRUE(game.DeleteCustomMission(RowOf("Mine")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/CustomMap/Mine.fct"));
    EXPECT_EQ(RowOf("Mine"), -1);
    EXPECT_GE(RowOf("From a friend"), 0);

    // Every official map pasted in through the game comes out as the same file.
    int official = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(GAME_DIR) + "/Map")) {
        if (entry.path().extension() != ".fct") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        system.clipboard = EncodeMissionCode(bytes);
        const std::string name = "Pasted " + std::to_string(++official);
        ASSERT_EQ(game.AddPastedMission(name.c_str()), "") << entry.path();
        EXPECT_EQ(dir.Read("CustomMap/" + name + ".fct"), bytes) << entry.path();
    }
    EXPECT_GE(official, 12);
}

// A deleted custom mission takes its records, both best runs and its helped records with it, so a new mission
// of its name starts afresh; the results of an official mission are never forgotten by its name.
TEST_F(CustomMissionsTest, ADeletedMissionTakesItsResultsButNeverAnOfficialOnes) {
    dir.Write("Save.save", SaveBytes(1, {{"A Line", 70, 0}, {"Mine", 80, 4}}));
    for (const char* run : {"Replay/Mine.rpl", "Replay/Mine.survival.rpl", "Replay/A Line.rpl"})
        dir.Write(run, "kept");
    dir.Write("Helped.txt", "tarnholt-helped 1\r\nnormal A Line\r\nsurvival Mine\r\n");
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    ASSERT_EQ(game.Parts().records.records.count("Mine"), 1u);

    game.ForgetResults("A Line"); // an official mission's name: nothing goes
    EXPECT_EQ(game.Parts().records.records.count("A Line"), 1u);
    EXPECT_EQ(dir.Read("Replay/A Line.rpl"), "kept");
    EXPECT_EQ(dir.Read("Helped.txt"), "tarnholt-helped 1\r\nnormal A Line\r\nsurvival Mine\r\n");

    ASSERT_TRUE(game.DeleteCustomMission(RowOf("Mine")));
    EXPECT_EQ(game.Parts().records.records.count("Mine"), 0u);
    EXPECT_EQ(game.Parts().records.records.count("A Line"), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Replay/Mine.rpl"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Replay/Mine.survival.rpl"));
    EXPECT_EQ(dir.Read("Replay/A Line.rpl"), "kept");
    EXPECT_EQ(dir.Read("Helped.txt"), "tarnholt-helped 1\r\nnormal A Line\r\n");
    EXPECT_EQ(dir.Read("Save.save"), SaveBytes(1, {{"A Line", 70, 0}}));
    EXPECT_TRUE(engine.Printed("Mission deleted: Mine\n"));
}

} // namespace
} // namespace th
