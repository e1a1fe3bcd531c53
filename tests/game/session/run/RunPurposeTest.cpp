// What each kind of run may do, in one table: a change to a purpose's answers shows here as one changed row.
#include <gtest/gtest.h>

#include "game/session/run/RunPurpose.h"

namespace th {
namespace {

TEST(RunPurposeTest, EachPurposeAnswersItsQuestions) {
    const struct {
        const char* name;
        RunPurpose purpose;
        bool keepsRecords, earnsGoals, hasMission, playsSound, takesInput, playsBack, steersItself, showsCards, isSeen,
            pacedByFrames, returnsToEditor;
    } rows[] = {
        // records, goals, a mission, sound, input, plays back, steers itself, cards, seen, paced by frames, editor
        {"play", RunPurpose::Play, true, true, true, true, true, false, false, true, true, false, false},
        {"replay", RunPurpose::Replay, false, false, true, true, false, true, false, false, true, false, false},
        {"editor test", RunPurpose::EditorTest, false, false, false, true, true, false, false, true, true, false, true},
        {"backdrop", RunPurpose::Backdrop, false, false, false, false, false, false, true, false, false, false, false},
        {"export", RunPurpose::Export, false, false, true, true, false, true, false, false, true, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(KeepsRecords(r.purpose), r.keepsRecords);
        EXPECT_EQ(EarnsGoals(r.purpose), r.earnsGoals);
        EXPECT_EQ(HasMission(r.purpose), r.hasMission);
        EXPECT_EQ(PlaysSound(r.purpose), r.playsSound);
        EXPECT_EQ(TakesInput(r.purpose), r.takesInput);
        EXPECT_EQ(PlaysBack(r.purpose), r.playsBack);
        EXPECT_EQ(SteersItself(r.purpose), r.steersItself);
        EXPECT_EQ(ShowsCards(r.purpose), r.showsCards);
        EXPECT_EQ(IsSeen(r.purpose), r.isSeen);
        EXPECT_EQ(PacedByFrames(r.purpose), r.pacedByFrames);
        EXPECT_EQ(ReturnsToEditor(r.purpose), r.returnsToEditor);
    }
}

} // namespace
} // namespace th
