// One run of the factory on its own, on an empty floor: the mission clock a fixed step at a time for each
// purpose and mode, the cars it counts with their times, the time a survival car adds, and raw parts drawn
// from the run's seed and game time. Then the raw-part choice through the whole session, on a real line.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/GameTypes.h"
#include "game/objects/CItem.h"
#include "game/session/SessionFixture.h"
#include "game/session/run/FactoryRun.h"
#include "game/session/run/RunClock.h"

namespace th {
namespace {

// What the session is told while the run steps.
class CountingSignals final : public RunSignals {
public:
    bool Moving() override { return moving; }
    void OnSecond() override { ++seconds; }
    void OnTimeOver() override { ++timeOvers; }
    void OnPlayedClick(const ReplayClick&, int) override { ++playedClicks; }
    void OnStepEnd() override { ++stepEnds; }

    bool moving = true;
    int seconds = 0, timeOvers = 0, playedClicks = 0, stepEnds = 0;
};

// A run begins as the session begins one: its mode and goal, the counters, then the clock from a seed.
void Begin(FactoryRun& run, RunPurpose purpose, int mode, int timeLimit, uint32_t seed) {
    run.SetMode(mode);
    run.SetGoal(timeLimit, 2);
    run.ResetCounters();
    run.Begin(purpose, "A Line", seed);
}

void Steps(FactoryRun& run, int steps, RunSignals& signals) {
    for (int i = 0; i < steps; ++i)
        run.Step(false, signals);
}

// A second is a hundred steps. The seen runs tell the session each second and the time over (at the limit in
// normal play, at zero in survival); the menus' run counts up past any limit and tells nobody. The clock goes
// on when the parts stand still (the mission may have ended in the step), but the step's end is not told.
TEST(FactoryRunTest, TheClockTicksOnceASecondAndRunsOutAtTheLimit) {
    const struct {
        const char* name;
        RunPurpose purpose;
        int mode, limit, steps;
        bool moving;
        int clock, seconds, timeOvers;
    } cases[] = {
        {"the first second is not yet", RunPurpose::Play, GameModeNormal, 3, 99, true, 0, 0, 0},
        {"one second", RunPurpose::Play, GameModeNormal, 3, 100, true, 1, 1, 0},
        {"the limit", RunPurpose::Play, GameModeNormal, 3, 300, true, 3, 3, 1},
        {"the editor's test", RunPurpose::EditorTest, GameModeNormal, 3, 300, true, 3, 3, 1},
        {"survival counts down", RunPurpose::Play, GameModeSurvival, 3, 200, true, 1, 2, 0},
        {"survival runs out at zero", RunPurpose::Play, GameModeSurvival, 3, 300, true, 0, 3, 1},
        {"the backdrop counts up unseen", RunPurpose::Backdrop, GameModeNormal, 3, 500, true, 5, 0, 0},
        {"standing parts", RunPurpose::Play, GameModeNormal, 3, 200, false, 2, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FactoryRun run;
        Begin(run, c.purpose, c.mode, c.limit, 7);
        CountingSignals signals;
        signals.moving = c.moving;
        Steps(run, c.steps, signals);
        EXPECT_EQ(run.Clock(), c.clock);
        EXPECT_EQ(signals.seconds, c.seconds);
        EXPECT_EQ(signals.timeOvers, c.timeOvers);
        EXPECT_EQ(signals.stepEnds, c.moving ? c.steps : 0);
        EXPECT_EQ(run.Timing().GameTime(), c.steps * kSimStepMs);
    }
}

// A red car is counted with the game time it came at, for the best run's car times; a new run starts with
// none. A survival car's bonus moves the clock, which then counts down from there.
TEST(FactoryRunTest, CarsAreCountedWithTheirTimesAndAddedTimeMovesTheClock) {
    FactoryRun run;
    Begin(run, RunPurpose::Play, GameModeSurvival, 60, 7);
    EXPECT_EQ(run.Clock(), 60);
    CountingSignals signals;
    Steps(run, 25, signals);
    EXPECT_EQ(run.CountCar(), 1);
    Steps(run, 10, signals);
    EXPECT_EQ(run.CountCar(), 2);
    EXPECT_EQ(run.CarsBuilt(), 2);
    EXPECT_EQ(run.Timing().CarTimes(), (std::vector<int>{250, 350}));
    run.AddTime(10);
    EXPECT_EQ(run.Clock(), 70);
    Steps(run, 65, signals); // the clock's first second is at the hundredth step
    EXPECT_EQ(run.Clock(), 69);

    Begin(run, RunPurpose::Play, GameModeSurvival, 60, 7);
    EXPECT_EQ(run.CarsBuilt(), 0);
    EXPECT_TRUE(run.Timing().CarTimes().empty());
    EXPECT_EQ(run.Clock(), 60);
}

// Raw parts come from the run's seed and the game time alone, so a run played back from its seed draws the
// same parts at the same times; another seed draws others.
TEST(FactoryRunTest, RawPartsAreTheSameForTheSameSeedAndGameTime) {
    const auto draw = [](uint32_t seed) {
        FactoryRun run;
        Begin(run, RunPurpose::Play, GameModeNormal, 60, seed);
        CountingSignals signals;
        std::vector<int> parts;
        for (int i = 0; i < 30; ++i) {
            Steps(run, 1 + i % 4, signals);
            parts.push_back(run.ChooseRawPart(i % 2));
        }
        return parts;
    };
    const std::vector<int> first = draw(20270104);
    for (const int part : first)
        EXPECT_TRUE(part == ItemArmor || part == ItemCrucible || part == ItemMisc) << part;
    EXPECT_EQ(draw(20270104), first);
    EXPECT_NE(draw(20270105), first);
}

TEST_F(SessionTest, RawPartChoice) {
    game.Init();
    // Without assembly nodes parts alternate without repeating a start node's previous part.
    int previous = game.ChooseRawPart(0);
    for (int i = 0; i < 50; ++i) {
        engine.time += 7;
        const int part = game.ChooseRawPart(0);
        EXPECT_NE(part, previous);
        EXPECT_TRUE(part == ItemArmor || part == ItemCrucible || part == ItemMisc);
        previous = part;
    }
    // With an assembly node the parts it still needs come first.
    Load(0, GameModeNormal);
    ASSERT_EQ(game.PlayRun().Line().assemblyCount, 1);
    std::set<int> first;
    float t = 0;
    for (int i = 0; i < 40; ++i) {
        Frame(t += kSimStepMs); // each choice at another game time draws afresh
        first.insert(game.ChooseRawPart(0));
    }
    EXPECT_EQ(first, (std::set<int>{ItemArmor, ItemCrucible, ItemMisc}));
}

} // namespace
} // namespace th
