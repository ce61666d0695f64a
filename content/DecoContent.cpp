/*
 * Builds the camp decorations on sale: a table row gives each one its id, price, texts, fallback
 * icon colour and a function that adds its parts. BuildDecoCatalogue loads the icons, then for
 * each row creates a template, runs the row's function on it and calls Finish, which measures the
 * parts and so has to come after them. The template's root and the icon go into a DecoData, and
 * the icons are registered as sprites at the end. Within the part functions, boxes, balls and
 * wedges are placed by their centre, cylinders and cones by their base.
 */
#include "content/DecoContent.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "content/Icons.h"
#include "content/ModelParts.h"
#include "content/Palette.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"

namespace Velbrook::Content {

namespace {

using Engine::Color;
using Engine::Quaternion;
using Engine::Vector3;

using namespace Palette;

// Packs a colour as 0xRRGGBBAA with full alpha. Channels are clamped to 0..1 first, so none can
// spill into its neighbour's byte: (1, 0.5, 0) becomes 0xff8000ff, as 127.5 rounds up to 128.
uint32_t Rgba(Color c) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | 0xffu;
}

// One decoration's template under construction: parts are children of the root, placed in the
// root's space (the root stands at the origin unturned, so that is also world space).
class Model : public ModelParts {
public:
    Model(Engine::Runtime& rt, PartMeshes& meshes, const std::string& name)
        : ModelParts(rt, meshes, rt.resources().CreateTemplate("Deco/Prefabs/" + name, name)) {
        Root()->tag = "Item";  // the picker hands taps on it to the decoration's component
    }

    // The pick box around every part (a little larger, so that taps on a thin edge count) and a
    // cut of the same box in the navigation mesh, so the character walks around the model.
    void Finish() {
        Engine::GameObject* root = Root();
        // Until the first vertex is seen, lo and hi hold no real corner; that vertex sets both, so
        // the box is not stretched to a starting value.
        bool any = false;
        Vector3 lo, hi;
        for (const Engine::MeshRenderer* r : root->GetComponentsInChildren<Engine::MeshRenderer>(true))
            for (const Vector3& v : r->mesh->vertices) {
                // Collider and obstacle take their box in the root's space. World points serve
                // only because the root is at the origin, unturned.
                const Vector3 p = r->transform().TransformPoint(v);
                lo = any ? Vector3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)} : p;
                hi = any ? Vector3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)} : p;
                any = true;
            }
        // Added on both sides, so each axis grows by 8 cm: the flower bed's 1.24 m boards give a
        // box 1.32 m wide that starts 4 cm below the ground.
        const Vector3 pad{0.04f, 0.04f, 0.04f};
        lo = lo - pad;
        hi = hi + pad;
        auto* box = root->AddComponent<Engine::BoxCollider>();
        box->center = (lo + hi) * 0.5f;
        box->size = hi - lo;
        auto* cut = root->AddComponent<Engine::NavMeshObstacle>();
        cut->center = box->center;
        cut->size = box->size;
    }
};

// Each model faces -z, the way the camera looks at the camp from; sizes in metres (a camp
// building is a 1.5 m cube, the character 1.2 m tall), every footprint within 1.5 m.

void FlowerBed(Model& m) {
    // The soil's top at 0.21 m lies 3 cm below the boards' edge. The side boards are 0.54 m long
    // to fit exactly between the inner faces of the front and back ones, at z = -0.27 and 0.27.
    m.Box("Soil", kSoil, {0, 0.11f, 0}, {1.1f, 0.2f, 0.6f});
    m.Box("BoardFront", kWood, {0, 0.12f, -0.31f}, {1.24f, 0.24f, 0.08f});
    m.Box("BoardBack", kWood, {0, 0.12f, 0.31f}, {1.24f, 0.24f, 0.08f});
    m.Box("BoardLeft", kWood, {-0.58f, 0.12f, 0}, {0.08f, 0.24f, 0.54f});
    m.Box("BoardRight", kWood, {0.58f, 0.12f, 0}, {0.08f, 0.24f, 0.54f});
    const Color petals[] = {kPink, kLemon, kLavender, kPeach, kCoral, kPink};
    for (int i = 0; i < 6; ++i) {
        // Two rows of three: i = 0 to 2 stand in front at z = -0.11, i = 3 to 5 behind, with x =
        // -0.36, 0 and 0.36 in each row.
        const float x = -0.36f + 0.36f * static_cast<float>(i % 3), z = i < 3 ? -0.11f : 0.13f;
        // The heights run 0.44, 0.56, 0.50 along each row, so that neighbours differ.
        const float top = 0.44f + 0.06f * static_cast<float>((i * 2) % 3);
        m.Ball("Leaves", kLeaf, {x + 0.05f, 0.25f, z}, {0.24f, 0.14f, 0.2f});
        // The stem starts 1 cm inside the soil and ends at the flower's centre, whatever the
        // flower's height.
        m.Cylinder("Stem", kLeaf, {x, 0.2f, z}, 0.035f, top - 0.2f, 6);
        m.Ball("Flower", petals[i], {x, top, z}, {0.2f, 0.1f, 0.2f});
        m.Ball("Heart", i % 2 ? kCream : kLemon, {x, top + 0.045f, z}, {0.08f, 0.05f, 0.08f});
    }
}

// The parts are stacked, each starting where the one below ends: foot to 0.1 m, post to 1.32,
// floor to 1.36, glass to 1.68, then the roof. Changing one height means moving all those above
// it.
void Lantern(Model& m) {
    m.Cylinder("Foot", kStone, {0, 0, 0}, 0.4f, 0.1f);
    m.Cylinder("Post", kIron, {0, 0.1f, 0}, 0.09f, 1.22f, 8);
    m.Box("Floor", kIron, {0, 1.34f, 0}, {0.32f, 0.04f, 0.32f});
    m.Box("Glass", kLemon, {0, 1.52f, 0}, {0.24f, 0.32f, 0.24f});
    for (float x : {-0.13f, 0.13f})
        for (float z : {-0.13f, 0.13f}) m.Box("Frame", kIron, {x, 1.52f, z}, {0.04f, 0.32f, 0.04f});
    // A four-sided cone has its corners on the axes; the 45 degree turn sets its edges parallel to
    // the glass. They are then 0.56 / 1.414 = 0.4 m long and overhang the 0.3 m frame.
    m.Cone("Roof", kCoral, {0, 1.68f, 0}, 0.56f, 0.22f, 0, 4, {0, 45, 0});
    m.Ball("Knob", kIron, {0, 1.92f, 0}, {0.08f, 0.08f, 0.08f});
}

void Signpost(Model& m) {
    m.Ball("Grass", kLeaf, {0.08f, 0.07f, 0.04f}, {0.36f, 0.14f, 0.3f});
    m.Ball("Stone", kStone, {-0.12f, 0.06f, -0.06f}, {0.18f, 0.12f, 0.16f});
    m.Cylinder("Post", kDarkWood, {0, 0, 0}, 0.1f, 1.5f, 6);
    m.Cone("Cap", kDarkWood, {0, 1.5f, 0}, 0.13f, 0.08f, 0, 6);
    // Boards pointing either way; the tip is a square turned on its corner, half of it poking out.
    m.Box("BoardRight", kMint, {0.2f, 1.3f, -0.07f}, {0.5f, 0.16f, 0.04f});
    // A square with 0.113 m sides has a 0.16 m diagonal, exactly the board's height. Centred on
    // the board's end at x = 0.45, it pokes out 8 cm.
    m.Box("TipRight", kMint, {0.45f, 1.3f, -0.07f}, {0.113f, 0.113f, 0.04f}, {0, 0, 45});
    // The board's front face is at z = -0.09, and the writing lies directly on it, 1 cm thick.
    m.Box("WritingRight", kIron, {0.18f, 1.3f, -0.095f}, {0.28f, 0.03f, 0.01f});
    m.Box("BoardLeft", kPeach, {-0.2f, 1.04f, -0.07f}, {0.5f, 0.16f, 0.04f});
    m.Box("TipLeft", kPeach, {-0.45f, 1.04f, -0.07f}, {0.113f, 0.113f, 0.04f}, {0, 0, 45});
    m.Box("WritingLeft", kIron, {-0.18f, 1.04f, -0.095f}, {0.28f, 0.03f, 0.01f});
}

void Bench(Model& m) {
    for (float z : {-0.13f, 0.0f, 0.13f}) m.Box("Slat", kWood, {0, 0.44f, z}, {1.3f, 0.05f, 0.12f});
    // The back leans away from the seat, a turn about x that tips its top towards +z.
    for (float y : {0.64f, 0.8f}) m.Box("Back", kWood, {0, y, 0.23f}, {1.3f, 0.11f, 0.04f}, {8, 0, 0});
    // The same iron frame at both ends, 7 cm in from the tips of the 1.3 m slats.
    for (float x : {-0.58f, 0.58f}) {
        m.Box("Leg", kIron, {x, 0.21f, -0.14f}, {0.06f, 0.42f, 0.06f});
        m.Box("Leg", kIron, {x, 0.21f, 0.16f}, {0.06f, 0.42f, 0.06f});
        m.Box("Rail", kIron, {x, 0.4f, 0.01f}, {0.06f, 0.05f, 0.36f});
        // Tilted by the same 8 degrees as the back boards, so that they lie along it.
        m.Box("Upright", kIron, {x, 0.68f, 0.2f}, {0.06f, 0.5f, 0.05f}, {8, 0, 0});
        m.Box("Arm", kIron, {x, 0.62f, -0.02f}, {0.07f, 0.05f, 0.4f});
        m.Box("ArmPost", kIron, {x, 0.53f, -0.18f}, {0.05f, 0.17f, 0.05f});
    }
}

void Mailbox(Model& m) {
    m.Cylinder("Foot", kInk, {0, 0, 0}, 0.5f, 0.08f);
    m.Cylinder("Body", kCoral, {0, 0.08f, 0}, 0.46f, 1.0f);
    m.Cylinder("Brim", kCoral, {0, 1.06f, 0}, 0.52f, 0.07f);
    // Centred on the brim's top at 1.13 m, so only the upper half shows, a dome 0.13 m high.
    m.Ball("Dome", kCoral, {0, 1.13f, 0}, {0.46f, 0.26f, 0.46f});
    m.Box("Slot", kInk, {0, 0.9f, -0.225f}, {0.22f, 0.04f, 0.03f});
    // The body's radius is 0.23 m. The label spans z = -0.21 to -0.24, so it stands 1 cm proud in
    // the middle while its side edges still sink into the curve.
    m.Box("Label", kCream, {0, 0.6f, -0.225f}, {0.17f, 0.22f, 0.03f});
    // The postal mark on the label: two bars over a stem.
    m.Box("MarkTop", kCoral, {0, 0.67f, -0.245f}, {0.11f, 0.022f, 0.01f});
    m.Box("MarkMiddle", kCoral, {0, 0.63f, -0.245f}, {0.11f, 0.022f, 0.01f});
    m.Box("MarkStem", kCoral, {0, 0.57f, -0.245f}, {0.022f, 0.1f, 0.01f});
}

void Campfire(Model& m) {
    // Eight stones 45 degrees apart on a ring of 0.42 m radius, in alternating greys.
    for (int i = 0; i < 8; ++i) {
        const float a = 2 * Engine::kPi * static_cast<float>(i) / 8;
        m.Ball("Stone", i % 2 ? kStone : kPaleStone, {0.42f * std::cos(a), 0.07f, 0.42f * std::sin(a)},
               {0.22f, 0.14f, 0.2f});
    }
    m.Cylinder("Ash", kInk, {0, 0, 0}, 0.5f, 0.03f);
    for (int i = 0; i < 4; ++i) {
        // The half step puts the logs at 45, 135, 225 and 315 degrees. Without it one would stand
        // at 270, directly before the front flame. Each leans from 0.32 m out at the ground to
        // 0.04 m out at the top.
        const float a = 2 * Engine::kPi * (static_cast<float>(i) + 0.5f) / 4;
        m.Rod("Log", kDarkWood, {0.32f * std::cos(a), 0.03f, 0.32f * std::sin(a)}, {0.04f * std::cos(a), 0.42f, 0.04f * std::sin(a)},
              0.08f);
    }
    // Tongues of flame round a tall middle one, the yellow ones in front where the camera sees them.
    m.Cone("Flame", kFlame, {0, 0.03f, 0.02f}, 0.32f, 0.66f, 0, 8);
    // The flames stand on the ash, whose top is at 0.03 m.
    m.Cone("FlameBack", kCoral, {0.1f, 0.03f, 0.1f}, 0.2f, 0.42f, 0, 8);
    m.Cone("FlameLeft", kLemon, {-0.1f, 0.03f, -0.1f}, 0.22f, 0.44f, 0, 8);
    m.Cone("FlameRight", kLemon, {0.11f, 0.03f, -0.08f}, 0.2f, 0.36f, 0, 8);
    m.Cone("FlameFront", kLemon, {0, 0.03f, -0.16f}, 0.16f, 0.26f, 0, 8);
}

void Snowman(Model& m) {
    // The balls overlap so that no gap shows: the bottom one ends at 0.68 m and the middle one
    // starts at 0.55.
    m.Ball("Bottom", kSnow, {0, 0.34f, 0}, {0.7f, 0.68f, 0.7f});
    m.Ball("Middle", kSnow, {0, 0.8f, 0}, {0.52f, 0.5f, 0.52f});
    m.Ball("Head", kSnow, {0, 1.19f, 0}, {0.38f, 0.37f, 0.38f});
    // Covers the joint between the middle ball and the head, which overlap from 1.005 to 1.05 m.
    m.Cylinder("Scarf", kCoral, {0, 0.98f, 0}, 0.36f, 0.08f);
    m.Box("ScarfEnd", kCoral, {0.1f, 0.87f, -0.245f}, {0.09f, 0.22f, 0.04f}, {8, 0, 12});
    // Wider below than above, so it reads as a bucket turned upside down for a hat; the well's
    // bucket has its wide end up.
    m.Cone("Bucket", kSky, {0, 1.32f, 0}, 0.3f, 0.24f, 0.22f);
    // A turn of -90 degrees about x lays the upright cone down, pointing towards -z and out of the
    // face.
    m.Cone("Nose", kFlame, {0, 1.18f, -0.17f}, 0.07f, 0.18f, 0, 8, {-90, 0, 0});
    for (float x : {-0.07f, 0.07f}) m.Ball("Eye", kInk, {x, 1.25f, -0.16f}, {0.05f, 0.05f, 0.05f});
    for (float y : {0.86f, 0.74f}) m.Ball("Button", kInk, {0, y, -0.245f}, {0.06f, 0.06f, 0.05f});
    m.Rod("ArmLeft", kDarkWood, {-0.22f, 0.86f, 0}, {-0.58f, 1.08f, 0}, 0.04f);
    m.Rod("ArmRight", kDarkWood, {0.22f, 0.86f, 0}, {0.58f, 1.08f, 0}, 0.04f);
}

void CherryTree(Model& m) {
    // The trunk ends at 1.05 m, 1 cm inside the crown. The branches end inside the left and right
    // crowns, so those must move together.
    m.Cone("Trunk", kDarkWood, {0, 0, 0}, 0.24f, 1.05f, 0.14f, 8);
    m.Rod("Branch", kDarkWood, {0, 0.8f, 0}, {0.32f, 1.12f, 0}, 0.07f);
    m.Rod("Branch", kDarkWood, {0, 0.85f, 0}, {-0.3f, 1.1f, 0.05f}, 0.07f);
    m.Ball("Crown", kPink, {0, 1.42f, 0.02f}, {0.9f, 0.76f, 0.9f});
    m.Ball("CrownLeft", kBlossom, {-0.36f, 1.26f, 0.02f}, {0.56f, 0.5f, 0.56f});
    m.Ball("CrownRight", kBlossom, {0.38f, 1.3f, 0.06f}, {0.52f, 0.46f, 0.52f});
    m.Ball("CrownFront", kBlossom, {0.06f, 1.3f, -0.3f}, {0.5f, 0.44f, 0.46f});
    m.Ball("CrownTop", kBlossom, {0.02f, 1.76f, 0.06f}, {0.46f, 0.4f, 0.46f});
    // Fallen petals round the foot.
    const Vector3 petals[] = {{0.38f, 0, -0.3f}, {-0.42f, 0, -0.18f}, {0.2f, 0, 0.44f}, {-0.28f, 0, 0.36f}, {0.5f, 0, 0.12f}};
    // The turn comes from the petal's own x, which scatters them the same way each time: x = 0.38
    // gives 34 degrees, x = -0.42 gives -38.
    for (const Vector3& p : petals) m.Box("Petal", kPink, {p.x, 0.01f, p.z}, {0.07f, 0.02f, 0.05f}, {0, p.x * 90, 0});
}

void Tent(Model& m) {
    // The ridge runs from the front to the back, so the door's triangle faces the camera.
    m.Box("Mat", kLavender, {0, 0.01f, -0.05f}, {1.4f, 0.02f, 1.4f});
    // An unturned wedge has its ridge along x; 90 degrees about y swings it to z. The tent is
    // therefore 1.2 m deep and 1.3 m wide, with its lower edge on the mat at 0.02 m.
    m.Wedge("Cloth", kSky, {0, 0.52f, 0}, {1.2f, 1.0f, 1.3f}, {0, 90, 0});
    // A centimetre larger than the cloth in height and width, so the bands lie 5 mm outside it
    // instead of sharing its surface.
    for (float z : {-0.28f, 0.28f}) m.Wedge("Band", kCream, {0, 0.52f, z}, {0.14f, 1.01f, 1.31f}, {0, 90, 0});
    // The cloth's front is at z = -0.6, so the door, 4 cm thick and centred there, stands out by 2
    // cm.
    m.Wedge("Door", kIron, {0, 0.33f, -0.6f}, {0.04f, 0.62f, 0.52f}, {0, 90, 0});
    m.Rod("Pole", kDarkWood, {0, 0.95f, -0.6f}, {0, 1.2f, -0.6f}, 0.04f);
    m.Box("Pennant", kLemon, {0.07f, 1.15f, -0.6f}, {0.14f, 0.08f, 0.01f});
}

void Well(Model& m) {
    m.Cylinder("Wall", kStone, {0, 0, 0}, 1.1f, 0.56f);
    m.Cylinder("Rim", kPaleStone, {0, 0.56f, 0}, 1.2f, 0.08f);
    // A thin disc laid on top of the rim, 0.92 m of its 1.2 m, which leaves a 0.14 m ring of stone
    // round the water.
    m.Cylinder("Water", kWater, {0, 0.64f, 0}, 0.92f, 0.01f);
    for (float x : {-0.52f, 0.52f}) m.Box("Post", kDarkWood, {x, 1.1f, 0}, {0.08f, 1.1f, 0.08f});
    m.Rod("Axle", kWood, {-0.5f, 1.45f, 0}, {0.5f, 1.45f, 0}, 0.06f);
    // The roof's underside is at 1.62 m, 3 cm below the tops of the posts, so they end inside it.
    m.Wedge("Roof", kCoral, {0, 1.83f, 0}, {1.36f, 0.42f, 0.96f});
    m.Rod("Rope", kCream, {0, 1.42f, 0}, {0, 1.06f, 0}, 0.02f);
    // The bucket's top is at 0.84 + 0.22 = 1.06 m, where the rope ends.
    m.Cone("Bucket", kSky, {0, 0.84f, 0}, 0.2f, 0.22f, 0.24f);
}

void FlowerArch(Model& m) {
    constexpr float kRadius = 0.6f, kSpring = 1.3f;  // the arch's radius and the posts' height
    for (float x : {-kRadius, kRadius}) {
        for (float z : {-0.1f, 0.1f}) m.Box("Post", kSnow, {x, kSpring / 2, z}, {0.08f, kSpring, 0.08f});
        for (float y : {0.3f, 0.7f, 1.1f}) m.Box("Rung", kSnow, {x, y, 0}, {0.06f, 0.04f, 0.22f});
    }
    for (int i = 0; i < 8; ++i) {
        // The half step centres each piece in its eighth of the half circle: 11.25, 33.75 and so
        // on to 168.75 degrees. Turned by the same angle, its long side follows the curve. An
        // eighth is 0.6 * pi / 8 = 0.236 m long, so the 0.26 m pieces overlap.
        const float deg = 180 * (static_cast<float>(i) + 0.5f) / 8, a = deg * Engine::kDeg2Rad;
        m.Box("Arch", kSnow, {kRadius * std::cos(a), kSpring + kRadius * std::sin(a), 0}, {0.08f, 0.26f, 0.28f},
              {0, 0, deg});
    }
    const Color petals[] = {kPink, kLemon, kLavender, kPink, kCoral, kLemon, kLavender};
    for (int i = 0; i < 7; ++i) {
        // Dividing by 6 for seven flowers puts one at each end, 0 and 180 degrees, and the rest 30
        // degrees apart.
        const float a = Engine::kPi * static_cast<float>(i) / 6;
        const Vector3 at{(kRadius + 0.02f) * std::cos(a), kSpring + (kRadius + 0.02f) * std::sin(a), -0.18f};
        // Pulled in a little towards the middle and set behind the flower, which stays in front of
        // its leaves.
        m.Ball("Leaves", kLeaf, {at.x * 0.96f, at.y + 0.04f, -0.1f}, {0.24f, 0.2f, 0.26f});
        m.Ball("Flower", petals[i], at, {0.17f, 0.17f, 0.12f});
    }
    for (float x : {-kRadius, kRadius})
        for (float y : {0.5f, 0.95f}) {
            m.Ball("Vine", kLeaf, {x, y, -0.08f}, {0.18f, 0.22f, 0.14f});
            // The flower sits 4 cm nearer the opening than its vine on either post. The lower
            // ones, at 0.5 m, are peach and the upper ones pink.
            m.Ball("Flower", y < 0.6f ? kPeach : kPink, {x + (x > 0 ? -0.04f : 0.04f), y + 0.06f, -0.14f},
                   {0.13f, 0.13f, 0.08f});
        }
}

void Fountain(Model& m) {
    m.Cylinder("Basin", kPaleStone, {0, 0, 0}, 1.38f, 0.32f, 16);
    m.Cylinder("Rim", kStone, {0, 0.3f, 0}, 1.48f, 0.07f, 16);
    // Starts at the rim's top, 0.3 + 0.07 = 0.37 m, so the rim does not cover the water.
    m.Cylinder("Pool", kWater, {0, 0.37f, 0}, 1.22f, 0.02f, 16);
    m.Cylinder("Pillar", kPaleStone, {0, 0.37f, 0}, 0.2f, 0.5f, 8);
    // Opens upwards from 0.26 to 0.8 m across and ends at 1.02 m, where the upper pool lies.
    m.Cone("Bowl", kStone, {0, 0.84f, 0}, 0.26f, 0.18f, 0.8f);
    m.Cylinder("UpperPool", kWater, {0, 1.02f, 0}, 0.7f, 0.02f);
    m.Cone("Jet", kSky, {0, 1.03f, 0}, 0.18f, 0.34f, 0, 8);
    m.Ball("Spray", kSky, {0, 1.4f, 0}, {0.16f, 0.14f, 0.16f});
    for (int i = 0; i < 4; ++i) {
        const float a = 2 * Engine::kPi * (static_cast<float>(i) + 0.5f) / 4;
        // Each stream runs between the lower pool and the bowl's edge, whose radius is 0.4 m,
        // leaning outwards by 2 cm on the way down.
        m.Rod("Fall", kSky, {0.42f * std::cos(a), 0.38f, 0.42f * std::sin(a)}, {0.4f * std::cos(a), 1.02f, 0.4f * std::sin(a)},
              0.05f);
    }
}

void Windmill(Model& m) {
    m.Cylinder("Footing", kStone, {0, 0, 0}, 1.14f, 0.08f, 8);
    // The tower is turned a sixteenth so that one of its eight faces looks at the camera.
    m.Cone("Tower", kCream, {0, 0.08f, 0}, 1.0f, 1.5f, 0.7f, 8, {0, 22.5f, 0});
    m.Cone("Roof", kCoral, {0, 1.58f, 0}, 0.9f, 0.56f, 0, 8, {0, 22.5f, 0});
    m.Box("Door", kDarkWood, {0, 0.33f, -0.45f}, {0.26f, 0.5f, 0.06f}, {-5, 0, 0});
    m.Box("Window", kSky, {0, 0.98f, -0.38f}, {0.18f, 0.2f, 0.06f}, {-5, 0, 0});
    m.Rod("Axle", kIron, {0, 1.46f, -0.3f}, {0, 1.46f, -0.52f}, 0.07f);
    m.Ball("Hub", kIron, {0, 1.46f, -0.54f}, {0.14f, 0.14f, 0.1f});
    for (int i = 0; i < 4; ++i) {
        // The blades stand in an X at 45, 135, 225 and 315 degrees.
        const float deg = 45 + 90 * static_cast<float>(i), a = deg * Engine::kDeg2Rad;
        const Vector3 out{std::cos(a), std::sin(a), 0}, side{-std::sin(a), std::cos(a), 0};
        const Vector3 hub{0, 1.46f, -0.52f};
        // A box's long side points up, so turning it by deg - 90 aims it along `out`: for i = 0
        // that is -45 degrees, towards the upper right. The spar reaches from 0.02 to 0.74 m from
        // the hub.
        m.Box("Spar", kDarkWood, hub + out * 0.38f, {0.04f, 0.72f, 0.03f}, {0, 0, deg - 90});
        // Shifted 8 cm along `side`, the sail hangs on one side of its spar only, its inner edge
        // behind the wood. The 1 cm in z keeps it behind.
        m.Box("Sail", kSnow, hub + out * 0.46f + side * 0.08f + Vector3{0, 0, 0.01f}, {0.14f, 0.5f, 0.015f},
              {0, 0, deg - 90});
    }
}

void Balloon(Model& m) {
    m.Box("Basket", kWood, {0, 0.16f, 0}, {0.42f, 0.32f, 0.42f});
    m.Box("BasketRim", kDarkWood, {0, 0.33f, 0}, {0.46f, 0.05f, 0.46f});
    // The ropes draw in from 0.19 to 0.114 m on both axes and end at 0.98 m, within the height of
    // the mouth.
    for (float x : {-0.19f, 0.19f})
        for (float z : {-0.19f, 0.19f}) m.Rod("Rope", kDarkWood, {x, 0.35f, z}, {x * 0.6f, 0.98f, z * 0.6f}, 0.018f, 4);
    m.Cylinder("Burner", kIron, {0, 0.7f, 0}, 0.12f, 0.12f, 8);
    m.Cylinder("Mouth", kDarkWood, {0, 0.96f, 0}, 0.3f, 0.05f);
    // The envelope: bands of a pear shape, widest two thirds of the way up, in turns of colour.
    struct Band {
        float y, diameter;
    };
    // Eight edges make seven bands. Each cone spans one edge to the next and shares its diameter
    // there, so the outline has no steps: the first runs from 1.0 to 1.22 m and widens from 0.3 to
    // 0.74. A new edge needs a new stripe and a higher loop count.
    const Band edges[] = {{1.0f, 0.3f},  {1.22f, 0.74f}, {1.46f, 1.1f},  {1.74f, 1.34f},
                          {2.04f, 1.36f}, {2.3f, 1.16f},  {2.5f, 0.8f},   {2.62f, 0.34f}};
    const Color stripes[] = {kLemon, kPink, kCream, kSky, kMint, kPink, kCream};
    for (int i = 0; i < 7; ++i)
        m.Cone("Envelope", stripes[i], {0, edges[i].y, 0}, edges[i].diameter, edges[i + 1].y - edges[i].y,
               edges[i + 1].diameter);
    m.Cylinder("Crown", kPink, {0, 2.62f, 0}, 0.34f, 0.04f);
}

// One row of the catalogue. The id also forms the icon's name, so row 1 uses "Deco_1", and `build`
// is called once to fill the row's template.
struct Entry {
    int32_t id;
    int32_t price;
    const char* name;  // the template's
    void (*build)(Model&);
    Color iconColour;  // the icon's flat colour when its file is missing
    const char* decoName;
    const char* decoInfo;
};

// Prices rise by about half at each step, from one a new player can buy within minutes to one
// that takes days of collecting.
const Entry kCatalogue[] = {
    {1, 300, "FlowerBed", FlowerBed, kPink, "花だん", "色とりどりの花がさく、小さな花だん。"},
    {2, 450, "Lantern", Lantern, kLemon, "ランタン", "夜道をやさしく照らすランタン。"},
    {3, 650, "Signpost", Signpost, kMint, "道しるべ", "どっちへ行こう？迷ったときの道しるべ。"},
    {4, 1000, "Bench", Bench, kWood, "ベンチ", "ひと休みにぴったりの木のベンチ。"},
    {5, 1500, "Mailbox", Mailbox, kCoral, "ポスト", "だれかに手紙を出したくなる赤いポスト。"},
    {6, 2200, "Campfire", Campfire, kFlame, "たき火", "パチパチ燃える、あったかいたき火。"},
    {7, 3200, "Snowman", Snowman, kSnow, "雪だるま", "いつまでもとけない、ふしぎな雪だるま。"},
    {8, 4800, "CherryTree", CherryTree, kPink, "さくらの木", "一年じゅう花がさく、小さなさくらの木。"},
    {9, 7000, "Tent", Tent, kSky, "テント", "星空の下でぐっすりねむれるテント。"},
    {10, 10000, "Well", Well, kStone, "井戸", "つめたくておいしい水がくめる井戸。"},
    {11, 15000, "FlowerArch", FlowerArch, kLavender, "花のアーチ", "花でかざった、すてきなアーチ。"},
    {12, 22000, "Fountain", Fountain, kWater, "噴水", "水しぶきがきらきら光る噴水。"},
    {13, 33000, "Windmill", Windmill, kCream, "風車", "丘の上がよく似合う、のどかな風車。"},
    {14, 50000, "Balloon", Balloon, kSky, "気球", "いつか空の向こうへ。夢をのせた気球。"},
};

}  // namespace

std::vector<DecoData> BuildDecoCatalogue(Engine::Runtime& rt) {
    std::vector<IconWish> wishes;
    // The wishes are in table order, and the loop below relies on that when it takes icons[i] for
    // row i.
    for (const Entry& e : kCatalogue) wishes.push_back({"Deco_" + std::to_string(e.id), Rgba(e.iconColour)});
    std::vector<Engine::Sprite> icons = LoadIcons(rt.resources(), kDecoIconFolder, wishes, "decoration icons");

    // Declared outside the loop so that every model is built with the same PartMeshes.
    PartMeshes meshes;
    std::vector<DecoData> catalogue;
    for (size_t i = 0; i < std::size(kCatalogue); ++i) {
        const Entry& e = kCatalogue[i];
        Model model(rt, meshes, e.name);
        e.build(model);
        model.Finish();
        DecoData d;
        d.uniqueID = e.id;
        d.point = e.price;
        d.model = model.Root();
        d.decoIcon = icons[i];
        d.decoName = e.decoName;
        d.decoInfo = e.decoInfo;
        catalogue.push_back(std::move(d));
    }
    // The icons are moved away here, so this has to follow the loop that copies them into the
    // catalogue.
    rt.resources().RegisterSprites(kDecoIconFolder, std::move(icons));
    return catalogue;
}

}  // namespace Velbrook::Content
