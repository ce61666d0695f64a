/*
 * Assembles low-detail models for the field out of simple solids, each placed through the
 * ModelParts it is handed. Nothing is kept between calls: a tree reports only its height, and the
 * capsule machine passes its moving pieces and two positions to a CapsuleMachine. Balls and boxes
 * are placed by their middle, cones and cylinders by their foot, and widths are full diameters, so
 * heights can be added up straight from the numbers.
 */
#include "content/FieldModels.h"

#include <algorithm>
#include <cmath>

#include "content/Palette.h"

namespace Velbrook::Content {

using namespace Palette;
using Engine::Vector3;

// Every position, size and returned height is multiplied by the scale, so the parts stay joined at
// any size; a new part needs both its position and its size scaled.
float BuildTree(ModelParts& m, TreeKind kind, float scale) {
    const float s = scale;
    switch (kind) {
        case TreeKind::Round:
        case TreeKind::Fruit: {
            m.Cone("Trunk", kDarkWood, {0, 0, 0}, 0.36f * s, 1.4f * s, 0.22f * s, 8);
            m.Ball("Crown", kLeaf, {0, 2.1f * s, 0}, Vector3{1.5f, 1.3f, 1.5f} * s);
            m.Ball("CrownLeft", kMoss, {-0.5f * s, 1.8f * s, -0.1f * s}, Vector3{0.9f, 0.8f, 0.9f} * s);
            m.Ball("CrownRight", kMoss, {0.5f * s, 1.9f * s, 0.1f * s}, Vector3{0.85f, 0.75f, 0.85f} * s);
            m.Ball("CrownTop", kMoss, {0.05f * s, 2.65f * s, 0}, Vector3{0.8f, 0.6f, 0.8f} * s);
            if (kind == TreeKind::Fruit) {
                const Vector3 fruit[] = {{-0.45f, 1.9f, -0.55f}, {0.3f, 2.2f, -0.68f}, {0.62f, 1.75f, -0.4f},
                                         {-0.1f, 2.5f, -0.5f},   {0.0f, 1.65f, -0.72f}};
                // The fruit offsets are unscaled and all have negative z, so the fruit hangs on
                // the side facing the camera's first standpoint.
                for (const Vector3& f : fruit) m.Ball("Fruit", kCoral, f * s, Vector3{0.18f, 0.18f, 0.18f} * s);
            }
            return 2.9f * s;
        }
        case TreeKind::Pine: {
            m.Cylinder("Trunk", kDarkWood, {0, 0, 0}, 0.26f * s, 0.8f * s, 6);
            m.Cone("Tier", kPine, {0, 0.6f * s, 0}, 1.5f * s, 1.3f * s, 0, 7);
            // Each tier starts below the tip of the one beneath, so no gap shows: the first
            // reaches 0.6 + 1.3 = 1.9 and this one starts at 1.3.
            m.Cone("Tier", kPine, {0, 1.3f * s, 0}, 1.15f * s, 1.1f * s, 0, 7);
            m.Cone("Tier", kPine, {0, 1.95f * s, 0}, 0.8f * s, 1.0f * s, 0, 7);
            m.Ball("Snow", kSnow, {0, 2.92f * s, 0}, Vector3{0.16f, 0.14f, 0.16f} * s);
            return 2.95f * s;
        }
        case TreeKind::Autumn: {
            m.Cone("Trunk", kDarkWood, {0, 0, 0}, 0.32f * s, 1.3f * s, 0.2f * s, 8);
            m.Rod("Branch", kDarkWood, {0, 1.0f * s, 0}, {0.45f * s, 1.5f * s, 0}, 0.08f * s);
            m.Ball("Crown", kAmber, {0, 2.0f * s, 0}, Vector3{1.4f, 1.2f, 1.4f} * s);
            m.Ball("CrownLeft", kPeach, {-0.48f * s, 1.75f * s, -0.12f * s}, Vector3{0.8f, 0.7f, 0.8f} * s);
            m.Ball("CrownRight", kLemon, {0.5f * s, 1.85f * s, 0.05f * s}, Vector3{0.75f, 0.7f, 0.75f} * s);
            return 2.6f * s;
        }
        case TreeKind::Birch: {
            m.Cylinder("Trunk", kSnow, {0, 0, 0}, 0.2f * s, 1.9f * s, 6);
            for (float y : {0.45f, 0.95f, 1.45f}) m.Box("Mark", kInk, {0.06f * s, y * s, -0.1f * s}, Vector3{0.08f, 0.03f, 0.02f} * s);
            m.Ball("Crown", kMint, {0, 2.2f * s, 0}, Vector3{1.0f, 1.5f, 1.0f} * s);
            m.Ball("CrownSide", kLeaf, {0.3f * s, 1.85f * s, -0.15f * s}, Vector3{0.6f, 0.8f, 0.6f} * s);
            // The crown's middle plus half its height: 2.2 + 1.5 / 2 = 2.95.
            return 2.95f * s;
        }
    }
    // Reached only by a value outside the enumerators, since each case returns its own height.
    return 2.5f * s;
}

void BuildCapsuleMachine(ModelParts& m, CapsuleMachine& motion) {
    m.Box("Base", kCoral, {0, 0.45f, 0}, {1.1f, 0.9f, 1.0f});
    m.Box("Trim", kCream, {0, 0.86f, 0}, {1.16f, 0.08f, 1.06f});
    m.Box("Foot", kCream, {0, 0.04f, 0}, {1.16f, 0.08f, 1.06f});
    m.Box("Label", kLemon, {0, 0.7f, -0.505f}, {0.7f, 0.12f, 0.02f});
    m.Box("Chute", kInk, {0, 0.28f, -0.505f}, {0.34f, 0.26f, 0.02f});
    m.Box("Tray", kPaleStone, {0, 0.08f, -0.63f}, {0.46f, 0.06f, 0.28f});
    m.Box("TrayLip", kPaleStone, {0, 0.14f, -0.77f}, {0.46f, 0.08f, 0.03f});
    // The handle turns about an axis out of the front.
    Engine::GameObject* pivot = m.Pivot("Handle", {0.3f, 0.52f, -0.52f});
    // Parts added here are placed relative to the pivot, so turning the pivot carries hub, bar and
    // knob together.
    ModelParts handle = m.Under(pivot);
    handle.Rod("Hub", kIron, {0, 0, 0}, {0, 0, -0.06f}, 0.12f, 8);
    handle.Box("Bar", kLemon, {0, 0, -0.07f}, {0.36f, 0.07f, 0.04f});
    handle.Ball("Knob", kCream, {0.16f, 0, -0.1f}, {0.08f, 0.08f, 0.06f});
    motion.handle = pivot;

    m.Cylinder("Neck", kCream, {0, 0.9f, 0}, 0.8f, 0.08f, 12);
    m.Ball("Globe", kSnow, {0, 1.42f, 0}, {1.0f, 0.96f, 1.0f});
    // Capsules showing through the globe's front, half in and half out.
    const Color colours[] = {kPink, kLemon, kMint, kLavender, kPeach, kSky, kPink};
    for (int i = 0; i < 7; ++i) {
        const float a = -0.9f + 0.3f * static_cast<float>(i), y = 1.2f + 0.18f * static_cast<float>(i % 3);
        // Radius of the globe's slice at height y, taking the globe as a 0.5 m sphere around 1.42
        // and shrinking it to 0.44 so the capsules sit partly inside. For i = 3, a is 0 and y is
        // 1.2, giving r of about 0.395 straight towards -z. The max keeps the root's input from
        // going negative if a height leaves the sphere.
        const float r = 0.44f * std::sqrt(std::max(0.0f, 1 - (y - 1.42f) * (y - 1.42f) / 0.25f));
        m.Ball("Capsule", colours[i], {r * std::sin(a), y, -r * std::cos(a)}, {0.18f, 0.18f, 0.18f});
    }
    m.Cylinder("Cap", kCoral, {0, 1.86f, 0}, 0.34f, 0.08f, 12);
    m.Ball("CapKnob", kLemon, {0, 1.95f, 0}, {0.14f, 0.12f, 0.14f});

    // The capsule a play drops: two halves of its colours, hidden between plays.
    Engine::GameObject* drop = m.Pivot("DroppedCapsule", {0, 0.3f, -0.45f});
    ModelParts capsule = m.Under(drop);
    capsule.Ball("Top", kPink, {0, 0.025f, 0}, {0.2f, 0.16f, 0.2f});
    capsule.Ball("Bottom", kCream, {0, -0.025f, 0}, {0.2f, 0.16f, 0.2f});
    capsule.Cylinder("Seam", kCoral, {0, -0.012f, 0}, 0.205f, 0.024f, 10);
    motion.capsule = drop;
    // The same point as the drop pivot above; change both together. The rest point is 0.1 m lower
    // and 0.19 m further out, over the tray.
    motion.chuteMouth = {0, 0.3f, -0.45f};
    motion.trayRest = {0, 0.2f, -0.64f};
}

void BuildItemMarker(ModelParts& m) {
    // The rim lies just behind the disc (further along y, away from the camera).
    m.Cylinder("Rim", kLemon, {0, 0.004f, 0}, 0.6f, 0.012f, 24);
    // The disc ends at -0.008 + 0.012 = 0.004, just where the rim starts, and being 0.06 m
    // narrower leaves a 0.03 m ring showing.
    m.Cylinder("Disc", kCream, {0, -0.008f, 0}, 0.54f, 0.012f, 24);
}

}  // namespace Velbrook::Content
