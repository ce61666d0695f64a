#pragma once
#include <cstdint>

#include "records/RecordClass.h"

namespace Velbrook {

// The saved state of one camp building.
struct CampData {
    int32_t uniqueID = 0;
    int32_t level = 1;
    float editX = 0;       // offset from the default position along world x
    float editY = 0;       // offset along world z
    float editRotate = 0;  // degrees about the vertical axis, added to the default turn
};

template <>
struct RecordClass<CampData> {
    static constexpr const char* name = "CampData";
    static constexpr bool backingFields = false;
    static constexpr auto members = std::tuple{
        Member{"uniqueID", &CampData::uniqueID}, Member{"level", &CampData::level}, Member{"editX", &CampData::editX},
        Member{"editY", &CampData::editY},       Member{"editRotate", &CampData::editRotate}};
};

}  // namespace Velbrook
