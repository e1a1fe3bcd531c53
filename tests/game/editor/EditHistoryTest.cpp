// The editor's undo history on its own: steps undone and redone in order, a new step dropping what could
// have been redone, and the oldest steps dropped past the cap.
#include <gtest/gtest.h>

#include "game/editor/EditHistory.h"

namespace th {
namespace {

EditStep Turn(int rotation) {
    EditStep step;
    step.kind = EditStep::Rotate;
    step.rotation = rotation;
    return step;
}

TEST(EditHistoryTest, UndoesAndRedoesInOrderAndANewStepDropsWhatCouldBeRedone) {
    EditHistory history;
    EXPECT_EQ(history.Undo(), nullptr);
    EXPECT_EQ(history.Redo(), nullptr);
    for (int rotation : {1, 2, 3})
        history.Remember(Turn(rotation));
    EXPECT_EQ(history.Done(), 3u);
    EXPECT_EQ(history.Redo(), nullptr) << "nothing undone yet";
    EXPECT_EQ(history.Undo()->rotation, 3);
    EXPECT_EQ(history.Undo()->rotation, 2);
    EXPECT_EQ(history.Redo()->rotation, 2);
    EXPECT_EQ(history.Done(), 2u);
    history.Remember(Turn(4)); // the undone 3 is gone
    EXPECT_EQ(history.Redo(), nullptr);
    for (int rotation : {4, 2, 1})
        EXPECT_EQ(history.Undo()->rotation, rotation);
    EXPECT_EQ(history.Undo(), nullptr);
    EXPECT_EQ(history.Redo()->rotation, 1);
    history.Clear();
    EXPECT_EQ(history.Done(), 0u);
    EXPECT_EQ(history.Undo(), nullptr);
    EXPECT_EQ(history.Redo(), nullptr);
}

TEST(EditHistoryTest, KeepsOnlyTheNewestStepsUpToItsCap) {
    EditHistory history;
    const int taken = static_cast<int>(EditHistory::kSteps) + 2;
    for (int i = 0; i < taken; ++i)
        history.Remember(Turn(i));
    EXPECT_EQ(history.Done(), EditHistory::kSteps);
    const EditStep* oldest = nullptr;
    size_t undone = 0;
    while (const EditStep* step = history.Undo())
        oldest = step, ++undone;
    EXPECT_EQ(undone, EditHistory::kSteps);
    ASSERT_NE(oldest, nullptr);
    EXPECT_EQ(oldest->rotation, 2) << "the two oldest steps were dropped";
}

} // namespace
} // namespace th
