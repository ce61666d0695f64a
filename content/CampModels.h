#pragma once
// The camp buildings' looks: one low-poly model per look, growing and gaining parts with the
// level. content/Camp/generate_camp_icons.py draws the camp menu's icon of each look from the same
// parts (a test compares them part for part).
#include <cstdint>
#include <vector>

#include "camp/CampType.h"
#include "content/ModelParts.h"

namespace Velbrook::Content {

// The levels from which each look of a building takes over, ascending.
const std::vector<int32_t>& CampLookLevels(CampType type);

// Adds the parts of a building's look for `level` (one of CampLookLevels) under m's root: the
// model stands on y = 0 around the root and faces -z.
void BuildCampLook(ModelParts& m, CampType type, int32_t level);

}  // namespace Velbrook::Content
