#pragma once
// The models' palette: soft pastels, which the sun and the ambient light darken by a fifth or so.
// The icon generators (content/Deco/generate_deco_icons.py, content/Camp/generate_camp_icons.py)
// draw from the same colours.
#include "engine/render/Color.h"

namespace Velbrook::Content::Palette {

using Engine::Color;

constexpr Color kCream{0.98f, 0.94f, 0.84f};
constexpr Color kSnow{0.96f, 0.97f, 1.0f};
constexpr Color kWood{0.86f, 0.68f, 0.50f};
constexpr Color kDarkWood{0.64f, 0.48f, 0.38f};
constexpr Color kSoil{0.58f, 0.44f, 0.38f};
constexpr Color kStone{0.80f, 0.79f, 0.85f};
constexpr Color kPaleStone{0.91f, 0.90f, 0.94f};
constexpr Color kIron{0.42f, 0.46f, 0.58f};
constexpr Color kInk{0.30f, 0.28f, 0.33f};
constexpr Color kPink{0.98f, 0.72f, 0.80f};
constexpr Color kBlossom{1.0f, 0.85f, 0.90f};
constexpr Color kCoral{0.95f, 0.52f, 0.52f};
constexpr Color kPeach{1.0f, 0.76f, 0.58f};
constexpr Color kLemon{1.0f, 0.92f, 0.55f};
constexpr Color kMint{0.64f, 0.88f, 0.76f};
constexpr Color kLeaf{0.42f, 0.70f, 0.46f};
constexpr Color kSky{0.62f, 0.80f, 0.96f};
constexpr Color kWater{0.52f, 0.76f, 0.96f};
constexpr Color kLavender{0.78f, 0.70f, 0.94f};
constexpr Color kFlame{1.0f, 0.60f, 0.32f};
// The camp's own: gold trims and treasure, and a rock darker than the stone so that the camp
// menu's pale rows still show it.
constexpr Color kGold{0.98f, 0.80f, 0.36f};
constexpr Color kRock{0.68f, 0.66f, 0.75f};
// The field's own: the character's skin and hair, and the trees' greens and autumn leaves.
constexpr Color kSkin{1.0f, 0.86f, 0.74f};
constexpr Color kHair{0.55f, 0.38f, 0.30f};
constexpr Color kPine{0.33f, 0.58f, 0.45f};
constexpr Color kMoss{0.56f, 0.78f, 0.44f};
constexpr Color kAmber{0.98f, 0.70f, 0.38f};

}  // namespace Velbrook::Content::Palette
