// The marks of lost parts: each lives for its time and then goes, and the newest replaces the oldest when all
// are in use.
#include <gtest/gtest.h>

#include "game/session/LossMarks.h"

namespace th {
namespace {

TEST(LossMarksTest, MarksFadeAfterTheirTimeAndTheNewestReplacesTheOldest) {
    LossMarks marks;
    float x = 0, z = 0;
    EXPECT_FALSE(marks.Newest(x, z));
    marks.Add(10, 20, 1000);
    marks.Add(30, 40, 2000);
    EXPECT_EQ(marks.Live(2000), 2);
    EXPECT_EQ(marks.Live(1000 + LossMarks::kLifeMs), 1); // the first has gone
    EXPECT_EQ(marks.Live(2000 + LossMarks::kLifeMs), 0);
    ASSERT_TRUE(marks.Newest(x, z));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(z, 40);
    for (int i = 0; i < LossMarks::kMost + 3; ++i) marks.Add(static_cast<float>(i), 0, 5000);
    EXPECT_EQ(marks.Live(5000), LossMarks::kMost);
    ASSERT_TRUE(marks.Newest(x, z));
    EXPECT_EQ(x, LossMarks::kMost + 2);
    marks.Clear();
    EXPECT_EQ(marks.Live(5000), 0);
}

} // namespace
} // namespace th
