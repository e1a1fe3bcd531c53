// TH_ASSERT: a holding condition is evaluated once and does nothing; a failing one names the place, the
// condition and what to fix, and aborts.
#include <gtest/gtest.h>

#include "core/Assert.h"

namespace th {
namespace {

TEST(AssertTest, AHoldingConditionIsEvaluatedOnceAndGoesOn) {
    int evaluated = 0;
    TH_ASSERT(++evaluated == 1, "never shown");
    EXPECT_EQ(evaluated, TH_ASSERTS_ON ? 1 : 0);
}

TEST(AssertDeathTest, AFailingConditionPrintsWhereWhatAndTheFixThenAborts) {
    if (!TH_ASSERTS_ON) GTEST_SKIP() << "asserts are off in this build";
    const int* host = nullptr;
    EXPECT_DEATH(TH_ASSERT(host != nullptr, "set the host before running"),
                 "AssertTest\\.cpp:[0-9]+: assertion `host != nullptr` failed: set the host before running");
}

} // namespace
} // namespace th
