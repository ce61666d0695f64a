#pragma once
// The saved player record. NOTE: the members, their order and their types are the stored
// format; changing any of them makes earlier saves unreadable. The table below the struct is
// what every stored form walks (RecordClass.h).
#include <cstdint>
#include <memory>

#include "engine/core/List.h"
#include "records/CampData.h"
#include "records/DecoSaveData.h"
#include "records/ItemNumData.h"
#include "records/MaterialNumData.h"
#include "records/RecordClass.h"

namespace Velbrook {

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

template <>
struct RecordClass<PlayerData> {
    static constexpr const char* name = "PlayerData";
    // The members are automatically stored properties: the serializer stores the hidden field
    // behind each, "<name>k__BackingField".
    static constexpr bool backingFields = true;
    static constexpr auto members = std::tuple{
        Member{"campData", &PlayerData::campData},     Member{"decoData", &PlayerData::decoData},
        Member{"materialData", &PlayerData::materialData}, Member{"itemData", &PlayerData::itemData},
        Member{"bagData", &PlayerData::bagData},       Member{"gachaTime", &PlayerData::gachaTime},
        Member{"saveTime", &PlayerData::saveTime},     Member{"gachaCount", &PlayerData::gachaCount},
        Member{"openCount", &PlayerData::openCount},   Member{"getData", &PlayerData::getData}};
};

}  // namespace Velbrook
