// Keyframed curves as the tweens read them: Hermite segments between keys, held end values
// outside the keys, and keys kept in time order.
#include <gtest/gtest.h>

#include "engine/anim/AnimationCurve.h"

using namespace Engine;

// Guards against a wrong Hermite basis, slopes not scaled by the segment's width, the in- and
// out-tangents swapped, and extrapolation (or a 0) outside the key range.
TEST(AnimationCurve, EvaluatesHermiteSegmentsAndHoldsItsEndValuesOutsideTheKeys) {
    AnimationCurve ramp{{0, 0, 0, 1}, {1, 1, 1, 0}};
    AnimationCurve ease{{0, 0, 0, 0}, {1, 1, 0, 0}};
    // Width 2, slopes that matter: 4 leaving the first key, -1 arriving at the second.
    AnimationCurve wide{{1, 2, 0, 4}, {3, 0, -1, 0}};
    // Steep end tangents: extrapolating along them would leave the end values far behind.
    AnimationCurve steep{{0, 0.5f, 3, 3}, {1, 2, 3, 3}};
    AnimationCurve three{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0.25f, 0, 0}};
    struct Case {
        const char* what;
        const AnimationCurve& curve;
        float time;
        float expected;
    };
    const Case cases[] = {
        {"the straight ramp is linear at a quarter", ramp, 0.25f, 0.25f},
        {"the straight ramp is linear at 0.7", ramp, 0.7f, 0.7f},
        {"flat tangents give smoothstep at a quarter", ease, 0.25f, 0.15625f},
        {"flat tangents give smoothstep at the middle", ease, 0.5f, 0.5f},
        {"tangents are scaled by the segment's width", wide, 2, 2.25f},
        {"a wide segment at its first quarter", wide, 1.5f, 2.90625f},
        {"the curve passes through an inner key", three, 0.5f, 1},
        {"the second segment of three keys", three, 0.75f, 0.625f},
        {"before the first key the first value holds", steep, -1, 0.5f},
        {"after the last key the last value holds", steep, 2, 2},
        {"far after the last key of three", three, 100, 0.25f},
        {"far before the first key of a ramp", ramp, -50, 0},
        {"exactly on the last key", wide, 3, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.what;
}

// Guards against unsorted keys being read as written, and a division by a zero-width segment
// where two keys share a time.
TEST(AnimationCurve, KeysStayInTimeOrderAndTwoKeysAtOneTimeMakeAJump) {
    AnimationCurve curve{{1, 1, 0, 0}, {0, 0, 0, 0}};
    EXPECT_EQ(curve.keys().front().time, 0);
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-6f);

    EXPECT_EQ(curve.AddKey({2, 0, 0, 0}), 2);
    EXPECT_EQ(curve.AddKey({1, 5, 0, 0}), 2) << "a key goes after the keys already at its time";
    EXPECT_EQ(curve.length(), 4);
    EXPECT_NEAR(curve.Evaluate(0.999f), 1, 1e-3f);
    EXPECT_EQ(curve.Evaluate(1), 5) << "from the shared time on, the later key's value";
    EXPECT_NEAR(curve.Evaluate(1.5f), 2.5f, 1e-6f);

    EXPECT_EQ(AnimationCurve{}.Evaluate(0.5f), 0);
    AnimationCurve single{{3, 7, 1, 1}};
    EXPECT_EQ(single.Evaluate(-10), 7);
    EXPECT_EQ(single.Evaluate(10), 7);
}
