#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/List.h"
#include "engine/core/String.h"

namespace Velbrook {

// The material whose total is the player's points: the only one the item table produces.
inline constexpr int32_t kPointMaterialID = 1;

struct MaterialMasterData {
    int32_t materialID = 0;
    Engine::String materialName = Engine::String::Empty();
};

// The material table, filled in the scene. No rule reads it.
class MaterialMaster : public Engine::Behaviour<MaterialMaster> {
public:
    Engine::List<std::shared_ptr<MaterialMasterData>> materialMasterList;
};

}  // namespace Velbrook
