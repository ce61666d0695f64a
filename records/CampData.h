#pragma once
#include <cstdint>

namespace Velbrook {

// The saved state of one camp building.
struct CampData {
    int32_t uniqueID = 0;
    int32_t level = 1;
    float editX = 0;       // offset from the default position along world x
    float editY = 0;       // offset along world z
    float editRotate = 0;  // degrees about the vertical axis, added to the default turn
};

}  // namespace Velbrook
