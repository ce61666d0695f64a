/*
 * Builds the looks of the three camp buildings out of simple coloured solids. Each look is one
 * function that adds named parts to a ModelParts, leaning on shared helpers for chests, stalls,
 * crates, carts and towers. Tables pair each function with the level it belongs to; CampLookLevels
 * lists those levels, and BuildCampLook runs the function of exactly one. The ground is y = 0 and
 * the front faces negative z, so details on a front sit at slightly smaller z than the surface
 * behind them.
 */
#include "content/CampModels.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "content/Palette.h"

namespace Velbrook::Content {

namespace {

using Engine::Color;
using Engine::Vector3;
using namespace Palette;

// Sizes in metres; every look keeps within the building's 1.6 m pick box but for the treasure,
// crates and sheds round the foot of the larger looks.

// ---- The chest: a wooden box with a rounded lid that gains bands, a lock, gold and treasure.

// A chest standing on the ground: the box, and a half-round lid along x sunk into its top.
void ChestBody(ModelParts& m, float w, float h, float d, Color body, Color lid) {
    // The centre lies at half the height, so the box stands on the ground.
    m.Box("Box", body, {0, h / 2, 0}, {w, h, d});
    // The rod is as thick as the box is deep and its axis runs along the box's top edge height, so
    // the lower half hides inside and the upper half forms the lid.
    m.Rod("Lid", lid, {-w / 2, h, 0}, {w / 2, h, 0}, d, 12);
}

void ChestBands(ModelParts& m, float w, float h, float d, Color c, std::initializer_list<float> xs) {
    (void)w;
    for (float x : xs) {
        // Bands are 0.03 m deeper than the box and so stand out 0.015 m at front and back; with
        // equal depth the surfaces would coincide and flicker.
        m.Box("Band", c, {x, h / 2, 0}, {0.07f, h + 0.02f, d + 0.03f});
        // Continues the band over the lid: from x - 0.035 to x + 0.035 it has the same 0.07 m
        // width, and it is thicker than the lid by the same 0.03 m.
        m.Rod("BandTop", c, {x - 0.035f, h, 0}, {x + 0.035f, h, 0}, d + 0.03f, 12);
    }
}

void Chest1(ModelParts& m) {
    ChestBody(m, 0.62f, 0.36f, 0.45f, kWood, kWood);
    // The box front is at z = -0.225 and the clasp spans -0.22 to -0.25, so it bites slightly into
    // the wood and leaves no gap.
    m.Box("Clasp", kDarkWood, {0, 0.26f, -0.235f}, {0.1f, 0.12f, 0.03f});
}

void Chest5(ModelParts& m) {
    const float w = 0.82f, h = 0.44f, d = 0.56f;
    ChestBody(m, w, h, d, kWood, kWood);
    ChestBands(m, w, h, d, kIron, {-0.3f, 0.3f});
    m.Box("Lock", kLemon, {0, 0.33f, -0.295f}, {0.13f, 0.15f, 0.04f});
    // The lock's front is at z = -0.315, which is where the keyhole's back begins.
    m.Box("Keyhole", kInk, {0, 0.31f, -0.32f}, {0.03f, 0.06f, 0.01f});
}

void Chest10(ModelParts& m) {
    const float w = 1.05f, h = 0.52f, d = 0.68f;
    m.Box("Rug", kLavender, {0, 0.01f, -0.05f}, {1.5f, 0.02f, 1.1f});
    ChestBody(m, w, h, d, kWood, kCoral);
    ChestBands(m, w, h, d, kGold, {-0.42f, 0, 0.42f});
    m.Box("Lock", kGold, {0, 0.4f, -0.36f}, {0.16f, 0.18f, 0.04f});
    m.Box("Keyhole", kInk, {0, 0.38f, -0.385f}, {0.03f, 0.07f, 0.01f});
    const std::pair<float, float> stacks[] = {{-0.62f, -0.36f}, {0.62f, -0.3f}, {0.5f, -0.5f}};
    // The stacks hold 3, 2 and 3 coins. Coins are 0.04 m high but 0.045 m apart, so a thin gap
    // keeps them distinct, and the lowest lies on the rug's top at 0.02.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3 - i % 2; ++k)
            m.Cylinder("Coin", kGold, {stacks[i].first, 0.02f + 0.045f * static_cast<float>(k), stacks[i].second}, 0.15f,
                       0.04f);
}

void Chest20(ModelParts& m) {
    const float w = 1.2f, h = 0.6f, d = 0.78f;
    m.Box("Rug", kLavender, {0, 0.01f, -0.05f}, {1.8f, 0.02f, 1.3f});
    ChestBody(m, w, h, d, kPink, kLavender);
    ChestBands(m, w, h, d, kGold, {-0.52f, -0.17f, 0.17f, 0.52f});
    // Reaches z = -0.41, just beyond the bands at -0.405, so the plinth covers their lower ends.
    m.Box("Plinth", kGold, {0, 0.08f, 0}, {w + 0.04f, 0.08f, d + 0.04f});
    m.Box("Lock", kGold, {0, 0.46f, -0.41f}, {0.2f, 0.22f, 0.05f});
    m.Ball("Jewel", kSky, {0, 0.47f, -0.44f}, {0.1f, 0.1f, 0.06f});
    // Treasure spilling round the foot: heaps of coins and standing gems.
    const Vector3 heaps[] = {{-0.78f, -0.42f, 0.34f}, {0.76f, -0.38f, 0.3f}, {0.3f, -0.66f, 0.24f}};
    // A heap's three numbers are x, z and width, not a position. The first lies at x = -0.78, z =
    // -0.42, and is 0.34 m wide and 0.17 m high, with its lower half sunk.
    for (const Vector3& p : heaps) m.Ball("Coins", kGold, {p.x, 0.02f, p.y}, {p.z, p.z * 0.5f, p.z});
    const std::pair<Vector3, Color> gems[] = {
        {{-0.6f, 0, -0.62f}, kSky}, {{0.9f, 0, -0.12f}, kPink}, {{-0.92f, 0, -0.1f}, kMint}, {{0.56f, 0, -0.7f}, kLavender}};
    // Unlike the heaps, the gems give a real position, though its y is replaced by the rug's
    // height.
    for (const auto& [p, c] : gems) m.Cone("Gem", c, {p.x, 0.02f, p.z}, 0.12f, 0.24f, 0, 4, {0, 45, 0});
}

// ---- The goods stand: a table, then a stall with an awning, a striped stall with a sign, a shop.

void FruitRow(ModelParts& m, float x0, float x1, float y, float z, std::initializer_list<Color> colours,
              float size = 0.13f) {
    // The span is cut into equal slots with a fruit in the middle of each: two fruits between -0.4
    // and -0.05 land at -0.3125 and -0.1375. An empty list never reaches the division.
    const float n = static_cast<float>(colours.size());
    float i = 0;
    for (Color c : colours) {
        const float x = x0 + (x1 - x0) * (i + 0.5f) / n;
        // y is the surface below. The ball is 0.9 of its size high but centred at 0.4, so it sinks
        // in a little and does not appear to float.
        m.Ball("Fruit", c, {x, y + size * 0.4f, z}, {size, size * 0.9f, size});
        i += 1;
    }
}

void Crate(ModelParts& m, Vector3 at, float s, std::initializer_list<Color> fruit) {
    // The given point is the middle of the crate's underside, so the same helper serves the ground
    // and a table top.
    m.Box("Crate", kWood, {at.x, at.y + s / 2, at.z}, {s, s, s});
    m.Box("Slat", kDarkWood, {at.x, at.y + s * 0.62f, at.z - s / 2 - 0.005f}, {s * 1.02f, s * 0.1f, 0.01f});
    // Fruit scales with the crate and keeps to the middle 80 percent of its width, so the row does
    // not hang over the sides.
    if (fruit.size() > 0) FruitRow(m, at.x - s * 0.4f, at.x + s * 0.4f, at.y + s, at.z, fruit, s * 0.3f);
}

void Goods1(ModelParts& m) {
    m.Box("Table", kWood, {0, 0.52f, 0}, {0.9f, 0.06f, 0.5f});
    for (float x : {-0.4f, 0.4f})
        for (float z : {-0.2f, 0.2f}) m.Box("Leg", kDarkWood, {x, 0.25f, z}, {0.05f, 0.5f, 0.05f});
    // The table's top surface is at 0.52 + 0.03 = 0.55, the height used for what stands on it.
    Crate(m, {0.15f, 0.55f, 0.02f}, 0.24f, {kCoral, kLemon, kCoral});
    FruitRow(m, -0.4f, -0.05f, 0.55f, -0.08f, {kLemon, kCoral});
}

// A counter with posts at its corners and an awning over it, sloping down to the front.
void Stall(ModelParts& m, float w, float d, float h, Color counter, std::initializer_list<Color> awning, float tilt = 12) {
    m.Box("Counter", kWood, {0, 0.3f, 0}, {w, 0.6f, d});
    m.Box("Front", counter, {0, 0.3f, -d / 2 - 0.01f}, {w - 0.08f, 0.5f, 0.02f});
    // The top surface is at 0.645, a height the callers repeat for their goods; changing it here
    // means changing it there.
    m.Box("Top", kWood, {0, 0.62f, 0}, {w + 0.06f, 0.05f, d + 0.06f});
    // The front posts end 0.12 m lower than the back ones, to follow the awning's slope.
    for (float x : {-w / 2, w / 2})
        for (float z : {-d / 2, d / 2}) m.Rod("Post", kDarkWood, {x, 0.6f, z}, {x, h - (z < 0 ? 0.12f : 0), z}, 0.05f);
    const float n = static_cast<float>(awning.size());
    float i = 0;
    for (Color c : awning) {
        // The strips share the counter's width plus 0.05 m on each side. With a width of 1.2 and
        // five colours each is 0.26 m wide, and the first is centred at -0.52.
        const float x = -w / 2 - 0.05f + (w + 0.1f) * (i + 0.5f) / n;
        m.Box("Awning", c, {x, h - 0.06f, -0.02f}, {(w + 0.1f) / n, 0.04f, d + 0.25f}, {-tilt, 0, 0});
        i += 1;
    }
}

void Goods5(ModelParts& m) {
    Stall(m, 1.0f, 0.5f, 1.3f, kCream, {kCoral});
    FruitRow(m, -0.45f, 0.0f, 0.645f, -0.08f, {kCoral, kLemon, kCoral});
    Crate(m, {0.22f, 0.645f, 0.02f}, 0.22f, {kLemon, kMint});
}

void Jar(ModelParts& m, Vector3 at, Color c) {
    m.Cylinder("Jar", c, at, 0.12f, 0.16f, 8);
    m.Cylinder("JarLid", kCream, {at.x, at.y + 0.16f, at.z}, 0.13f, 0.03f, 8);
}

void Goods10(ModelParts& m) {
    Stall(m, 1.2f, 0.55f, 1.45f, kMint, {kCoral, kCream, kCoral, kCream, kCoral});
    m.Box("Sign", kCream, {0, 1.62f, 0.05f}, {0.6f, 0.22f, 0.04f});
    // The board is 0.06 m larger than the sign both ways and sits behind it, so it shows as a
    // frame.
    m.Box("SignBoard", kCoral, {0, 1.62f, 0.07f}, {0.66f, 0.28f, 0.02f});
    for (float x : {-0.25f, 0.25f}) m.Rod("SignPost", kDarkWood, {x, 1.4f, 0.05f}, {x, 1.52f, 0.05f}, 0.03f);
    FruitRow(m, -0.55f, -0.15f, 0.645f, -0.1f, {kCoral, kLemon, kCoral, kLemon});
    Jar(m, {0.02f, 0.645f, 0.05f}, kSky);
    Jar(m, {0.2f, 0.645f, 0.05f}, kPink);
    Jar(m, {0.38f, 0.645f, 0.05f}, kMint);
    Crate(m, {0.78f, 0, -0.2f}, 0.3f, {kPeach, kCoral, kPeach});
}

void Goods20(ModelParts& m) {
    // A shop: walls, a roof, a window with a striped awning over its counter.
    m.Box("Walls", kCream, {0, 0.55f, 0.15f}, {1.4f, 1.1f, 0.9f});
    // The wedge's underside is at 1.09, just below the wall tops at 1.1, which closes the seam.
    m.Wedge("Roof", kCoral, {0, 1.36f, 0.15f}, {1.56f, 0.54f, 1.08f});
    m.Box("Window", kSky, {0.28f, 0.62f, -0.3f}, {0.62f, 0.42f, 0.02f});
    m.Box("Door", kDarkWood, {-0.38f, 0.4f, -0.3f}, {0.32f, 0.8f, 0.03f});
    m.Ball("Knob", kGold, {-0.28f, 0.4f, -0.32f}, {0.04f, 0.04f, 0.03f});
    // The sill's top is at 0.39, where the fruit row below stands.
    m.Box("Sill", kWood, {0.28f, 0.36f, -0.38f}, {0.74f, 0.06f, 0.18f});
    const Color stripes[] = {kCoral, kCream, kCoral, kCream, kCoral};
    // Five strips of 0.136 m make 0.68 m, centred on the window at x = 0.28, hence the start at
    // 0.28 - 0.34.
    for (int i = 0; i < 5; ++i)
        m.Box("Awning", stripes[i], {0.28f - 0.34f + 0.136f * (static_cast<float>(i) + 0.5f), 0.95f, -0.4f},
              {0.136f, 0.04f, 0.3f}, {-18, 0, 0});
    FruitRow(m, 0.0f, 0.56f, 0.39f, -0.38f, {kCoral, kLemon, kCoral, kLemon});
    m.Box("Sign", kLemon, {0, 1.22f, -0.32f}, {0.62f, 0.2f, 0.04f});
    m.Box("SignMark", kCoral, {0, 1.22f, -0.345f}, {0.4f, 0.05f, 0.01f});
    Crate(m, {-0.8f, 0, -0.45f}, 0.3f, {kPeach, kCoral, kPeach});
    Crate(m, {0.82f, 0, -0.45f}, 0.26f, {kLemon, kMint});
    m.Cone("Pot", kPeach, {-0.45f, 0, -0.7f}, 0.2f, 0.16f, 0.26f, 8);
    const std::pair<float, Color> flowers[] = {{-0.5f, kPink}, {-0.4f, kLemon}, {-0.45f, kBlossom}};
    for (const auto& [x, c] : flowers) {
        m.Ball("Leaves", kLeaf, {x, 0.2f, -0.7f}, {0.12f, 0.1f, 0.12f});
        m.Ball("Flower", c, {x, 0.27f, -0.72f}, {0.09f, 0.08f, 0.09f});
    }
    m.Rod("LampArm", kIron, {0.72f, 1.05f, -0.3f}, {0.72f, 1.05f, -0.48f}, 0.03f);
    m.Box("Lamp", kLemon, {0.72f, 0.92f, -0.48f}, {0.1f, 0.14f, 0.1f});
    // The hood starts at the lamp's top, 0.99, and is 0.06 m high, so its tip meets the arm at
    // 1.05.
    m.Cone("LampHood", kIron, {0.72f, 0.99f, -0.48f}, 0.16f, 0.06f, 0, 4, {0, 45, 0});
}

// ---- The ore works: a rock pile, a mine with a cart, a drill tower, at last a whole works.

void Rocks(ModelParts& m, std::initializer_list<Vector3> spots) {  // (x, z, size) each
    int i = 0;
    for (const Vector3& s : spots) {
        // The centre is at 0.3 of the size while half the height is 0.4, so each rock is sunk into
        // the ground by a tenth of its size. Colours alternate to set neighbours apart.
        m.Ball("Rock", i % 2 ? kStone : kRock, {s.x, s.z * 0.3f, s.y}, {s.z, s.z * 0.8f, s.z * 0.9f});
        ++i;
    }
}

void Crystal(ModelParts& m, Vector3 at, Color c, float h, float tilt) {
    // The width follows the height, so crystals of different sizes keep their proportions: 0.36 m
    // high gives 0.162 m wide.
    m.Cone("Crystal", c, at, h * 0.45f, h, 0, 5, {0, 0, tilt});
}

// Leaning on something to its left: a handle and a head of two points drooping outwards.
void Pickaxe(ModelParts& m, Vector3 at) {
    const Vector3 top{at.x - 0.24f, at.y + 0.6f, at.z};
    m.Rod("Handle", kWood, at, top, 0.05f);
    m.Cone("Pick", kIron, top, 0.08f, 0.24f, 0, 4, {0, 0, 70});
    m.Cone("Pick", kIron, top, 0.08f, 0.24f, 0, 4, {0, 0, -110});
    // Covers the joint where both points and the handle meet.
    m.Ball("PickHub", kIron, top, {0.08f, 0.08f, 0.08f});
}

void Rails(ModelParts& m, float z0, float z1, float x = 0) {
    // The track may run towards smaller z, as it does in the mines here, so the length is taken
    // without its sign.
    for (float dx : {-0.16f, 0.16f}) m.Box("Rail", kIron, {x + dx, 0.03f, (z0 + z1) / 2}, {0.035f, 0.035f, std::fabs(z1 - z0)});
    // One sleeper per full 0.22 m, then spread evenly: from -0.2 to -0.9 there are 3, about 0.233
    // m apart. A track shorter than 0.22 m gets none, and the division by n is never reached.
    const int n = static_cast<int>(std::fabs(z1 - z0) / 0.22f);
    for (int i = 0; i < n; ++i)
        m.Box("Sleeper", kDarkWood, {x, 0.012f, z0 + (z1 - z0) * (static_cast<float>(i) + 0.5f) / static_cast<float>(n)},
              {0.46f, 0.025f, 0.08f});
}

void Cart(ModelParts& m, Vector3 at, std::initializer_list<Color> load) {
    // The quarter-circle half turn of 45 degrees brings the flat sides of the four-sided shape to
    // the front and the sides.
    m.Cone("Cart", kIron, {at.x, at.y + 0.08f, at.z}, 0.34f, 0.26f, 0.44f, 4, {0, 45, 0});
    for (float dx : {-0.14f, 0.14f})
        for (float dz : {-0.12f, 0.12f})
            m.Rod("Wheel", kInk, {at.x + dx - 0.02f, at.y + 0.06f, at.z + dz}, {at.x + dx + 0.02f, at.y + 0.06f, at.z + dz},
                  0.1f, 8);
    int i = 0;
    for (Color c : load) {
        // Pieces fill two columns, and each further pair lies 0.12 m back and 0.04 m higher: the
        // third piece is at the left again, in the second row.
        m.Ball("Ore", c,
               {at.x - 0.08f + 0.16f * static_cast<float>(i % 2), at.y + 0.34f + 0.04f * static_cast<float>(i / 2),
                at.z - 0.06f + 0.12f * static_cast<float>(i / 2)},
               {0.15f, 0.12f, 0.15f});
        ++i;
    }
}

// A rock mound with a timbered opening, facing the camera.
void MineMouth(ModelParts& m, float w, float h) {
    // The mound's top is at h + 0.1, just above the lintel's at h + 0.085, so the timber looks set
    // into the rock.
    m.Ball("Mound", kRock, {0, 0.1f, 0.35f}, {w * 1.5f, h * 2.0f, 1.1f});
    m.Ball("MoundSide", kStone, {-w * 0.55f, 0.05f, 0.2f}, {w * 0.7f, h * 1.2f, 0.8f});
    // The opening is a dark plate, not a hole. The props stand in front of it and overlap its side
    // edges.
    m.Box("Opening", kInk, {0, h / 2, -0.16f}, {w * 0.6f, h, 0.04f});
    for (float x : {-w * 0.33f, w * 0.33f}) m.Box("Prop", kWood, {x, h / 2, -0.2f}, {0.08f, h, 0.08f});
    m.Box("Lintel", kWood, {0, h + 0.04f, -0.2f}, {w * 0.8f, 0.09f, 0.1f});
}

// A timber drill tower: four legs leaning in to a platform, a bit hanging in the middle; a wheel
// on top when `wheel` is given.
void Derrick(ModelParts& m, Vector3 at, float h, float w, const Color* wheel = nullptr) {
    // The platform end of the tower is 35 percent as wide as its foot.
    const float top = w * 0.35f;
    for (float dx : {-1.0f, 1.0f})
        for (float dz : {-1.0f, 1.0f})
            m.Rod("Leg", kWood, {at.x + dx * w / 2, at.y, at.z + dz * w / 2},
                  {at.x + dx * top / 2, at.y + h, at.z + dz * top / 2}, 0.05f);
    for (float f : {0.35f, 0.7f}) {
        // The tower's width at this height, so that the braces end at the leaning legs: with w =
        // 0.6, at 0.35 of the height, it is 0.4635. Braces go on the front and both sides, and the
        // back has none.
        const float s = w + (top - w) * f;
        m.Box("Brace", kDarkWood, {at.x, at.y + h * f, at.z - s / 2}, {s, 0.04f, 0.04f});
        m.Box("Brace", kDarkWood, {at.x - s / 2, at.y + h * f, at.z}, {0.04f, 0.04f, s});
        m.Box("Brace", kDarkWood, {at.x + s / 2, at.y + h * f, at.z}, {0.04f, 0.04f, s});
    }
    m.Box("Platform", kDarkWood, {at.x, at.y + h, at.z}, {top + 0.12f, 0.05f, top + 0.12f});
    m.Rod("Cable", kCream, {at.x, at.y + h, at.z}, {at.x, at.y + 0.28f, at.z}, 0.02f);
    // Turned over so that the point hangs down; the cable ends at 0.28, inside the bit, so the two
    // stay joined.
    m.Cone("Bit", kIron, {at.x, at.y + 0.3f, at.z}, 0.12f, 0.22f, 0, 6, {180, 0, 0});
    if (wheel) {
        // The axle runs along z, so the wheel shows its round face to the front. The hub is longer
        // and sticks out 0.04 m on each side.
        m.Rod("Wheel", *wheel, {at.x, at.y + h + 0.16f, at.z - 0.05f}, {at.x, at.y + h + 0.16f, at.z + 0.05f}, 0.36f, 12);
        m.Rod("WheelHub", kIron, {at.x, at.y + h + 0.16f, at.z - 0.09f}, {at.x, at.y + h + 0.16f, at.z + 0.09f}, 0.07f, 8);
    }
}

void Oar1(ModelParts& m) {
    Rocks(m, {{0, 0.05f, 0.62f}, {-0.36f, 0.2f, 0.44f}, {0.34f, 0.16f, 0.42f}, {-0.1f, -0.28f, 0.34f}});
    Crystal(m, {0.18f, 0.02f, -0.3f}, kSky, 0.36f, -12);
    Crystal(m, {0.3f, 0.02f, -0.22f}, kLavender, 0.24f, 18);
    Pickaxe(m, {0.56f, 0, -0.12f});
}

void Oar5(ModelParts& m) {
    MineMouth(m, 0.9f, 0.6f);
    Rails(m, -0.2f, -0.9f);
    // The cart is raised by 0.05 m to clear the rails, whose top is at 0.0475.
    Cart(m, {0, 0.05f, -0.72f}, {kStone, kPaleStone, kStone});
    Pickaxe(m, {0.62f, 0, -0.5f});
}

void Oar10(ModelParts& m) {
    MineMouth(m, 1.0f, 0.66f);
    Rails(m, -0.2f, -1.0f);
    Cart(m, {0, 0.05f, -0.78f}, {kStone, kSky, kStone, kPaleStone});
    Derrick(m, {0.95f, 0, 0.05f}, 1.2f, 0.6f);
    Crystal(m, {-0.62f, 0.02f, -0.55f}, kSky, 0.22f, 10);
}

void Oar20(ModelParts& m) {
    MineMouth(m, 1.05f, 0.7f);
    Rails(m, -0.2f, -1.1f);
    Cart(m, {0, 0.05f, -0.8f}, {kSky, kLavender, kSky, kMint});
    Derrick(m, {1.05f, 0, 0.1f}, 1.7f, 0.75f, &kCoral);
    Crystal(m, {-0.75f, 0.02f, -0.55f}, kSky, 0.3f, 8);
    Crystal(m, {-0.62f, 0.02f, -0.7f}, kLavender, 0.22f, -14);
    Crystal(m, {-0.88f, 0.02f, -0.72f}, kMint, 0.2f, 16);
    m.Rod("LampPost", kIron, {-0.5f, 0, -0.25f}, {-0.5f, 0.9f, -0.25f}, 0.04f);
    m.Box("Lamp", kLemon, {-0.5f, 0.82f, -0.32f}, {0.1f, 0.13f, 0.1f});
}

void Oar30(ModelParts& m) {
    MineMouth(m, 1.1f, 0.74f);
    Rails(m, -0.2f, -1.2f);
    // The second track begins at -0.55 because the tower's front feet stand at z = -0.275 on
    // nearly the same x.
    Rails(m, -0.55f, -1.2f, 0.95f);
    Cart(m, {0, 0.05f, -0.75f}, {kSky, kLavender, kSky, kMint});
    Cart(m, {0.95f, 0.05f, -0.95f}, {kPink, kSky, kLavender});
    // An iron tower with a big wheel, and a shed with a chimney letting out puffs.
    Derrick(m, {1.0f, 0, 0.15f}, 2.2f, 0.85f, &kCoral);
    m.Box("Shed", kPeach, {-1.0f, 0.38f, 0.2f}, {0.7f, 0.76f, 0.6f});
    m.Wedge("ShedRoof", kIron, {-1.0f, 0.92f, 0.2f}, {0.82f, 0.32f, 0.72f});
    m.Box("ShedWindow", kLemon, {-1.0f, 0.42f, -0.11f}, {0.24f, 0.2f, 0.02f});
    m.Cylinder("Chimney", kStone, {-0.82f, 0.8f, 0.32f}, 0.14f, 0.55f, 8);
    const std::pair<float, float> puffs[] = {{0.0f, 0.2f}, {0.1f, 0.26f}, {0.24f, 0.32f}};
    for (int i = 0; i < 3; ++i) {
        const auto [dx, s] = puffs[i];
        // Each puff is 0.2 m higher, further right and larger than the last. The first is centred
        // at 1.45, just above the chimney's top at 1.35.
        m.Ball("Puff", kSnow, {-0.82f + dx, 1.45f + 0.2f * static_cast<float>(i), 0.32f}, {s, s * 0.85f, s});
    }
    Crystal(m, {-0.5f, 0.02f, -0.7f}, kSky, 0.42f, 6);
    Crystal(m, {-0.66f, 0.02f, -0.78f}, kLavender, 0.3f, -16);
    Crystal(m, {-0.34f, 0.02f, -0.86f}, kMint, 0.28f, 18);
    Crystal(m, {-0.52f, 0.02f, -0.95f}, kPink, 0.22f, -6);
}

// The level a look belongs to, with the function that builds it.
struct Look {
    int32_t level;
    void (*build)(ModelParts&);
};
// Keep these tables ascending by level: CampLookLevels copies their order, and a building's
// modelList must ascend too.
const Look kChest[] = {{1, Chest1}, {5, Chest5}, {10, Chest10}, {20, Chest20}};
const Look kGoods[] = {{1, Goods1}, {5, Goods5}, {10, Goods10}, {20, Goods20}};
const Look kOar[] = {{1, Oar1}, {5, Oar5}, {10, Oar10}, {20, Oar20}, {30, Oar30}};

// Returns the table as a begin and end pointer, because the tables differ in length. A value
// outside the enum gives two null pointers, which callers' loops treat as an empty table.
std::pair<const Look*, const Look*> LooksOf(CampType type) {
    switch (type) {
        case CampType::Chest: return {std::begin(kChest), std::end(kChest)};
        case CampType::Goods: return {std::begin(kGoods), std::end(kGoods)};
        case CampType::Oar: return {std::begin(kOar), std::end(kOar)};
    }
    return {nullptr, nullptr};
}

}  // namespace

const std::vector<int32_t>& CampLookLevels(CampType type) {
    static const auto levels = [](CampType t) {
        std::vector<int32_t> v;
        for (auto [it, end] = LooksOf(t); it != end; ++it) v.push_back(it->level);
        return v;
    };
    // The lists are built on the first call and live until the program ends, so the returned
    // reference stays valid.
    static const std::vector<int32_t> chest = levels(CampType::Chest), goods = levels(CampType::Goods),
                                      oar = levels(CampType::Oar);
    switch (type) {
        case CampType::Chest: return chest;
        case CampType::Goods: return goods;
        case CampType::Oar: return oar;
    }
    return chest;
}

// The level must match an entry exactly: 5 builds the second look, while 7 adds nothing. Callers
// holding a building's current level have to choose the look's level first.
void BuildCampLook(ModelParts& m, CampType type, int32_t level) {
    for (auto [it, end] = LooksOf(type); it != end; ++it)
        if (it->level == level) it->build(m);
}

}  // namespace Velbrook::Content
