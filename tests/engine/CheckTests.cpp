// The always-on invariant check: guards against a check that compiles away in the optimised
// build, fires without saying where, or builds its message when nothing is wrong.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Check.h"

namespace {
int messagesBuilt = 0;
std::string Message() {
    ++messagesBuilt;
    return "the slot table lost an entry";
}
}  // namespace

TEST(Check, ABrokenInvariantAbortsNamingTheConditionTheMessageAndThePlace) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int slots = 3;
    EXPECT_DEATH(VELBROOK_CHECK(slots == 4, Message()),
                 "check failed: slots == 4: the slot table lost an entry \\(.*CheckTests\\.cpp:[0-9]+\\)");
    // A kept invariant costs the condition only: the message is never built.
    messagesBuilt = 0;
    VELBROOK_CHECK(slots == 3, Message());
    EXPECT_EQ(messagesBuilt, 0);
}
