#pragma once
#include <cstdint>
#include <memory>

#include "records/ItemMasterData.h"
#include "records/RecordClass.h"

namespace Velbrook {

// A count of one item. Entries made while playing share the master table's row; a loaded entry
// holds the row as it was saved. Match entries by itemMaster->itemID, never by row identity.
struct ItemNumData {
    std::shared_ptr<ItemMasterData> itemMaster;
    int32_t num = 0;
};

template <>
struct RecordClass<ItemNumData> {
    static constexpr const char* name = "ItemNumData";
    static constexpr bool backingFields = false;
    static constexpr auto members = std::tuple{Member{"itemMaster", &ItemNumData::itemMaster}, Member{"num", &ItemNumData::num}};
};

}  // namespace Velbrook
