// Rotations: Euler angles in degrees must round-trip, and composition must turn vectors the
// documented way (content places objects with these).
#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace Engine;

TEST(Rotations, EulerAnglesRoundTripAndTurnVectorsAsDocumented) {
    struct Case {
        Vector3 euler;
    } cases[] = {{{0, 0, 0}}, {{30, 0, 0}}, {{0, 90, 0}}, {{0, 0, 45}}, {{10, 200, 30}}, {{350, 45, 5}}, {{45, 135, 0}}};
    for (const auto& c : cases) {
        Quaternion q = Quaternion::Euler(c.euler);
        Quaternion back = Quaternion::Euler(q.ToEuler());
        EXPECT_LT(Quaternion::Angle(q, back), 0.01f) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
    }
    Vector3 v = Quaternion::Euler(0, 90, 0) * Vector3::forward();
    EXPECT_NEAR(v.x, 1, 1e-6);
    EXPECT_NEAR(v.z, 0, 1e-6);
    // Looking down at 60 degrees: forward tips towards -y.
    Vector3 down = Quaternion::Euler(60, 0, 0) * Vector3::forward();
    EXPECT_NEAR(down.y, -std::sin(60 * kDeg2Rad), 1e-6);
    Quaternion look = Quaternion::LookRotation({1, 0, 1});
    EXPECT_NEAR(look.ToEuler().y, 45, 1e-3);
}
