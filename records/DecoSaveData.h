#pragma once
#include <cstdint>

#include "records/RecordClass.h"

namespace Velbrook {

// A decoration the player owns: placed, or in stock (then only uniqueID matters).
struct DecoSaveData {
    bool stock = false;
    int32_t uniqueID = 0;  // id of the decoration's definition
    int32_t groupID = 0;   // camp group it stands by
    float editX = 0;       // world x
    float editY = 0;       // world z
    float editRotate = 0;  // degrees about the vertical axis
};

template <>
struct RecordClass<DecoSaveData> {
    static constexpr const char* name = "DecoSaveData";
    static constexpr bool backingFields = false;
    static constexpr auto members = std::tuple{
        Member{"stock", &DecoSaveData::stock}, Member{"uniqueID", &DecoSaveData::uniqueID},
        Member{"groupID", &DecoSaveData::groupID}, Member{"editX", &DecoSaveData::editX},
        Member{"editY", &DecoSaveData::editY}, Member{"editRotate", &DecoSaveData::editRotate}};
};

}  // namespace Velbrook
