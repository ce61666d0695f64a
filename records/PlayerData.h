#pragma once
// The saved player record. NOTE: the members, their order and their types are the stored
// format; changing any of them makes earlier saves unreadable.
#include <cstdint>
#include <memory>

#include "engine/core/List.h"
#include "records/CampData.h"
#include "records/DecoSaveData.h"
#include "records/ItemNumData.h"
#include "records/MaterialNumData.h"

namespace Velbrook {

template <class T>
using RecordList = std::shared_ptr<Engine::List<std::shared_ptr<T>>>;
using IntList = std::shared_ptr<Engine::List<int32_t>>;

template <class T>
RecordList<T> NewRecordList() { return std::make_shared<Engine::List<std::shared_ptr<T>>>(); }

// A newly constructed record has every list absent (null), not empty; the game manager turns it
// into a fresh game.
struct PlayerData {
    RecordList<CampData> campData;
    RecordList<DecoSaveData> decoData;
    RecordList<MaterialNumData> materialData;  // loose stock, one entry per material id
    RecordList<ItemNumData> itemData;          // the collection, in order of first arrival
    RecordList<ItemNumData> bagData;           // the bag, in order of first arrival
    int64_t gachaTime = 0;                     // seconds towards the next free draw
    int64_t saveTime = 0;                      // date-time stamp of the last save (DateStamp.h); 0 = never
    int32_t gachaCount = 0;                    // draws available
    int32_t openCount = 0;                     // free uses since the last rewarded video
    IntList getData;                           // item ids already looked at in the collection book
};

}  // namespace Velbrook
