// Fresh records: the stored format distinguishes an absent list from an empty one, so a new
// record must have none, and the list storage must grow as the stored capacities expect.
#include <gtest/gtest.h>

#include "records/CampData.h"
#include "records/ItemMasterData.h"
#include "records/PlayerData.h"

using namespace Velbrook;

TEST(Records, NewRecordsHaveTheirDefaults) {
    PlayerData p;
    EXPECT_EQ(p.campData, nullptr);
    EXPECT_EQ(p.decoData, nullptr);
    EXPECT_EQ(p.materialData, nullptr);
    EXPECT_EQ(p.itemData, nullptr);
    EXPECT_EQ(p.bagData, nullptr);
    EXPECT_EQ(p.getData, nullptr);
    EXPECT_EQ(p.gachaTime, 0);
    EXPECT_EQ(p.saveTime, 0);
    EXPECT_EQ(p.gachaCount, 0);
    EXPECT_EQ(p.openCount, 0);
    EXPECT_EQ(CampData{}.level, 1);
    ItemMasterData row;
    ASSERT_NE(row.materialData, nullptr);
    EXPECT_EQ(row.materialData->Count(), 0);
    EXPECT_EQ(row.materialData->Capacity(), 0);
    EXPECT_TRUE(Engine::String::SameObject(row.itemName, ItemMasterData{}.itemInfo)) << "one shared empty text";
}

TEST(Records, ListCapacityGrowsFromZeroToFourThenDoubles) {
    Engine::List<int32_t> list;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 9; ++i) {
        list.Add(i);
        capacities.push_back(list.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{4, 4, 4, 4, 8, 8, 8, 8, 16}));
    EXPECT_EQ(list.Version(), 9);
    Engine::List<int32_t> preset(8);
    for (int i = 0; i < 3; ++i) preset.Add(i);
    EXPECT_EQ(preset.Capacity(), 8);
    preset.RemoveAt(0);
    EXPECT_EQ(preset.Count(), 2);
    EXPECT_EQ(preset.Capacity(), 8) << "removing never shrinks the storage";
}
