#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/List.h"
#include "records/ItemMasterData.h"

namespace Velbrook {

// The item master table, in file order. Rows are never changed once the table is read.
struct ItemMaster {
    Engine::List<std::shared_ptr<ItemMasterData>> itemMasterList;

    // The first row with this id, or null; a later duplicate is never found.
    std::shared_ptr<ItemMasterData> GetMasterDataByItemID(int32_t itemID) const;

    // Reads table text into itemMasterList (appending). Lines end with LF, CR LF or CR; a line
    // holding "//" anywhere, or not exactly 7 comma-separated fields, is skipped. A number field
    // that is not an integer stops the reading there: the rows so far stay, the message is logged.
    void ReadText(const std::string& text);
};

}  // namespace Velbrook
