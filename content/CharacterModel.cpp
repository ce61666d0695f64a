/*
 * Assembles the figure from simple solids hung on six pivots: two hips, the body, two shoulders
 * and the neck. Each pivot is stored in the CharacterMotion passed in, and parts sit in their
 * pivot's own space, so turning one pivot carries everything below it. Shoulders and neck hang
 * under the body pivot and follow it when it bends, while the hips hang under the root and stay
 * put.
 */
#include "content/CharacterModel.h"

#include "content/Palette.h"

namespace Velbrook::Content {

using namespace Palette;
using Engine::Vector3;

namespace {

constexpr float kHip = 0.42f;  // metres: the legs hang from here, the body stands on it
constexpr Color kTunic = kSky;
constexpr Color kTrousers = kLavender;

}  // namespace

void BuildCharacterModel(ModelParts& m, CharacterMotion& motion) {
    // Legs on their own pivots at the hips, so the body can bend over them.
    for (float side : {-1.0f, 1.0f}) {
        Engine::GameObject* hip = m.Pivot(side < 0 ? "LegLeft" : "LegRight", {0.1f * side, kHip, 0});
        ModelParts leg = m.Under(hip);
        // The leg runs from 0.06 m to 0.44 m above the ground, so its top stays 2 cm inside the
        // tunic. The shoe's underside is at 0.42 - 0.37 - 0.05 = 0, on the ground.
        leg.Cylinder("Leg", kTrousers, {0, -0.36f, 0}, 0.12f, 0.38f, 8);
        leg.Ball("Shoe", kDarkWood, {0, -0.37f, 0.03f}, {0.15f, 0.1f, 0.2f});
        (side < 0 ? motion.legLeft : motion.legRight) = hip;
    }

    Engine::GameObject* bodyPivot = m.Pivot("Body", {0, kHip, 0});
    motion.body = bodyPivot;
    ModelParts body = m.Under(bodyPivot);
    body.Cone("Tunic", kTunic, {0, -0.06f, 0}, 0.44f, 0.44f, 0.26f, 10);
    body.Cylinder("Belt", kCream, {0, 0.04f, 0}, 0.39f, 0.05f, 10);
    body.Box("Satchel", kWood, {0, 0.2f, -0.17f}, {0.26f, 0.24f, 0.12f});
    // The satchel's outer face is at z = -0.23, and the flap reaches -0.245 so that it shows in
    // front of it.
    body.Box("SatchelFlap", kCoral, {0, 0.28f, -0.235f}, {0.27f, 0.1f, 0.02f});
    body.Rod("Strap", kDarkWood, {-0.12f, 0.34f, 0.1f}, {0.14f, 0.04f, 0.16f}, 0.03f, 4);

    for (float side : {-1.0f, 1.0f}) {
        Engine::GameObject* shoulder = body.Pivot(side < 0 ? "ArmLeft" : "ArmRight", {0.17f * side, 0.32f, 0});
        ModelParts arm = body.Under(shoulder);
        arm.Rod("Sleeve", kTunic, {0, 0, 0}, {0.04f * side, -0.26f, 0}, 0.09f, 6);
        arm.Ball("Hand", kSkin, {0.045f * side, -0.29f, 0}, {0.1f, 0.1f, 0.1f});
        (side < 0 ? motion.armLeft : motion.armRight) = shoulder;
    }

    // The head, big for the body as a toy's is, on a pivot at the neck.
    Engine::GameObject* neck = body.Pivot("Head", {0, 0.38f, 0});
    motion.head = neck;
    ModelParts head = body.Under(neck);
    head.Ball("Face", kSkin, {0, 0.24f, 0}, {0.48f, 0.46f, 0.46f});
    head.Ball("Hair", kHair, {0, 0.3f, -0.04f}, {0.5f, 0.4f, 0.46f});
    head.Cone("Cap", kCoral, {0, 0.36f, -0.01f}, 0.5f, 0.2f, 0.3f, 10);
    head.Cylinder("CapBrim", kCream, {0, 0.35f, -0.01f}, 0.51f, 0.06f, 10);
    // Top of the figure: 0.42 hip + 0.38 neck + 0.6 + 0.065 = 1.465 m.
    head.Ball("Bobble", kCream, {0, 0.6f, -0.01f}, {0.13f, 0.13f, 0.13f});
    for (float side : {-1.0f, 1.0f}) {
        head.Ball("Eye", kInk, {0.09f * side, 0.24f, 0.215f}, {0.06f, 0.08f, 0.04f});
        head.Ball("Cheek", kPink, {0.15f * side, 0.17f, 0.18f}, {0.08f, 0.05f, 0.04f});
    }
    head.Ball("Smile", kCoral, {0, 0.15f, 0.225f}, {0.06f, 0.025f, 0.02f});
}

}  // namespace Velbrook::Content
