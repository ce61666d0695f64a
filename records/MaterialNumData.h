#pragma once
#include <cstdint>

#include "records/RecordClass.h"

namespace Velbrook {

// An amount of one material: a stock entry, a cost, or an item's worth.
struct MaterialNumData {
    int32_t materialMasterID = 0;
    int32_t num = 0;
};

template <>
struct RecordClass<MaterialNumData> {
    static constexpr const char* name = "MaterialNumData";
    static constexpr bool backingFields = false;
    static constexpr auto members =
        std::tuple{Member{"materialMasterID", &MaterialNumData::materialMasterID}, Member{"num", &MaterialNumData::num}};
};

}  // namespace Velbrook
