#pragma once
#include <cstdint>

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

}  // namespace Velbrook
