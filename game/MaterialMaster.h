#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/List.h"
#include "engine/core/String.h"

namespace Velbrook {

struct MaterialMasterData {
    int32_t materialID = 0;
    Engine::String materialName = Engine::String::Empty();
};

// The material table, filled in the scene. No rule reads it; material 1 is the points.
class MaterialMaster : public Engine::Behaviour<MaterialMaster> {
public:
    Engine::List<std::shared_ptr<MaterialMasterData>> materialMasterList;
};

}  // namespace Velbrook
