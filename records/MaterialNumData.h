#pragma once
#include <cstdint>

namespace Velbrook {

// An amount of one material: a stock entry, a cost, or an item's worth.
struct MaterialNumData {
    int32_t materialMasterID = 0;
    int32_t num = 0;
};

}  // namespace Velbrook
