#pragma once
// NOTE: the members, their order and their types are the stored format of the saved record;
// changing any of them makes earlier saves unreadable.
#include <cstdint>
#include <memory>

#include "engine/core/List.h"
#include "engine/core/String.h"
#include "records/MaterialNumData.h"
#include "records/RecordClass.h"

namespace Velbrook {

// One row of the item master table.
struct ItemMasterData {
    int32_t itemID = 0;
    int32_t itemType = 0;
    Engine::String itemName = Engine::String::Empty();
    Engine::String itemInfo = Engine::String::Empty();
    std::shared_ptr<Engine::List<std::shared_ptr<MaterialNumData>>> materialData =
        std::make_shared<Engine::List<std::shared_ptr<MaterialNumData>>>();

    // True when the row holds a positive amount of the material.
    bool CheckMaterial(int32_t materialID) const {
        if (!materialData) return false;
        for (const auto& m : *materialData)
            if (m && m->materialMasterID == materialID && m->num > 0) return true;
        return false;
    }
};

template <>
struct RecordClass<ItemMasterData> {
    static constexpr const char* name = "ItemMasterData";
    static constexpr bool backingFields = false;
    static constexpr auto members = std::tuple{
        Member{"itemID", &ItemMasterData::itemID}, Member{"itemType", &ItemMasterData::itemType},
        Member{"itemName", &ItemMasterData::itemName}, Member{"itemInfo", &ItemMasterData::itemInfo},
        Member{"materialData", &ItemMasterData::materialData}};
};

}  // namespace Velbrook
