// The session's windows through the whole session: the mission lists (what is new in a mission, which
// maps are listed, the par file), the top bar's survival bonus and the music under the menus and the
// missions.
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "game/progress/SaveBytes.h"

namespace th {
namespace {

// The line under the mission list's title says what is new in the selected mission, from the par file; a
// mission without a note or no selection shows the list's own hint, and a locked row says what opens it
// (in either list). Delete is there for a custom mission only, also after the page is shown again.
TEST_F(SessionTest, TheMissionListSaysWhatIsNewInTheSelectedMission) {
    dir.Write("Map/Par.txt", "par 100 3 A Line\r\npar 50 1 B Short\r\nnote A Line|New: a line.\r\nnote B Short|New: short.\r\n");
    ASSERT_TRUE(fs.Rescan());
    for (const char* name : {"StartPanelHint", "SurvivalPanelHint"}) {
        texts[name].text = "Pick a mission";
        ui.widgets[name] = &texts[name];
    }
    ui.widgets["StartPanelDelete"] = &windows["StartPanelDelete"];
    windows["StartPanelDelete"].parent = &windows["Start"];
    game.Init();
    windows["Start"].visible = true;
    const std::string lockedNormal = "Locked: the missions open one by one; win mission 1 next.";
    const std::string lockedSurvival = "Locked: win this mission in normal play first.";
    const struct {
        int row;
        const char* line;
        bool deletable;
    } cases[] = {{0, "New: a line.", false},
                 {1, lockedNormal.c_str(), false},
                 {-1, "Pick a mission", false},
                 {2, "Pick a mission", true},
                 {0, "New: a line.", false}};
    float t = 0;
    for (const auto& c : cases) {
        mapList.SetCurSel(c.row);
        windows["StartPanelDelete"].visible = true; // the page shown again shows all its buttons
        Frame(t += 20);
        EXPECT_EQ(texts["StartPanelHint"].text, c.line) << "row " << c.row; // row 1 is locked, row 2 custom
        EXPECT_EQ(windows["StartPanelDelete"].visible, c.deletable) << "row " << c.row;
    }
    survivalList.SetCurSel(0);
    Frame(t += 20);
    EXPECT_EQ(texts["SurvivalPanelHint"].text, lockedSurvival);
}

// Records and best runs are kept by mission name. A custom map that shares an official mission's name (saved
// before such names were refused) is deleted without taking the official mission's record and best run; a map
// file named other than "NAME.fct" is not listed, since nothing could open it.
// Results are kept by name: a custom map named like an official mission (copied into the folder) is not
// listed, so nothing it could win lands on the official one's record, marks or best run, and the console says
// why it is missing. Maps whose file names the game would not open are not listed either.
TEST_F(SessionTest, ACustomMapNamedLikeAnOfficialMissionIsNotListed) {
    dir.Write("Save.save", SaveBytes(1, {{"A Line", 70, 0}}));
    dir.Write("CustomMap/A Line.fct", dir.Read("Map/A Line.fct"));
    dir.Write("CustomMap/Shout.FCT", dir.Read("Map/A Line.fct"));
    dir.Write("CustomMap/two.dots.fct", dir.Read("Map/A Line.fct"));
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    int rows = 0;
    for (const auto& row : mapList.rows) {
        EXPECT_NE(row.cells[1], "Shout");
        EXPECT_NE(row.cells[1], "two");
        rows += row.cells[1] == "A Line";
    }
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(mapList.rows[0].cells[2], "Official");
    EXPECT_EQ(mapList.rows[0].cells[kRecordColumn], "01:10");
    EXPECT_TRUE(engine.Warned("Not listed: .\\CustomMap\\A Line.fct: an official mission has its name; rename the file\n"));
    // Said once, not at every rebuild of the lists.
    const size_t warnings = engine.warnings.size();
    game.RefreshMissionLists();
    EXPECT_EQ(engine.warnings.size(), warnings);
}

TEST_F(SessionTest, ABrokenParFileGivesNoParsAndAMessage) {
    dir.Write("Map/Par.txt", "par 100 3 A Line\r\npar soon 3 B Short\r\n");
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    EXPECT_TRUE(game.Parts().lists.Pars().empty());
    ASSERT_FALSE(engine.warnings.empty());
    EXPECT_EQ(engine.warnings.back(), "Par times refused: .\\Map\\Par.txt: line 2: bad time\n");
    EXPECT_EQ(mapList.rows[0].cells[kParColumn], "");
}

// Survival's bonus seconds flash under the clock; the menus' music plays until a mission's fades in over it.
TEST_F(SessionTest, TheSurvivalBonusFlashesAndTheMenuMusicFadesIntoTheMissions) {
    game.Init();
    Frame(20);
    const int menu = sound.SourceOf(".\\Sound\\Menu.wav");
    ASSERT_GE(menu, 0);
    EXPECT_EQ(sound.states[static_cast<size_t>(menu)], SourcePlaying);
    Load(0, GameModeSurvival);
    const int mission = sound.SourceOf(".\\Sound\\BGM.wav");
    ASSERT_GE(mission, 0);
    EXPECT_EQ(sound.fades[mission], 0.0f);
    float t = 20;
    Frame(t += kCrossfadeMs / 2);
    EXPECT_NEAR(sound.fades[mission], 0.5f, 0.05f);
    EXPECT_NEAR(sound.fades[menu], 0.5f, 0.05f);
    Frame(t += kCrossfadeMs / 2 + 20);
    EXPECT_EQ(sound.fades[mission], 1.0f);
    EXPECT_EQ(sound.states[static_cast<size_t>(menu)], SourceStopped);

    game.SetAutoplay(true);
    while (game.PlayRun().CarsBuilt() == 0 && t < 400000)
        Frame(t += 20);
    ASSERT_EQ(game.PlayRun().CarsBuilt(), 1);
    EXPECT_EQ(texts["GameBonusText"].text, "+10 s");
    int shown = 0;
    const float built = t;
    while (t < built + kBonusFlashMs + 200) {
        Frame(t += 20);
        shown += texts["GameBonusText"].visible;
    }
    EXPECT_GT(shown, 10);                 // it blinks while it lasts
    EXPECT_LT(shown, kBonusFlashMs / 20); // not all the time
    EXPECT_FALSE(texts["GameBonusText"].visible);
}

} // namespace
} // namespace th
