// The goods rules: bag, collection, stock and points, with their caps, the missing-row case,
// paying by breaking items down, and exactly where they save.
#include <gtest/gtest.h>

#include "tests/game/GameFixture.h"

using namespace Velbrook;
using namespace GameTests;

namespace {
int32_t CountOf(const RecordList<ItemNumData>& list, int32_t id) {
    for (const auto& e : *list)
        if (e->itemMaster->itemID == id) return e->num;
    return -1;
}
int32_t StockOf(const PlayerData& p, int32_t id) {
    for (const auto& m : *p.materialData)
        if (m->materialMasterID == id) return m->num;
    return -1;
}
}  // namespace

TEST(Goods, BagAndCollectionKeepOneEntryPerItemWithTheirCaps) {
    Game g;
    g.Start();
    GameManager& gm = g.gm();
    int saves = g.prefs->saves;
    for (int i = 0; i < 3; ++i) gm.AddBag(5);
    EXPECT_EQ(g.record().bagData->Count(), 1);
    EXPECT_EQ(CountOf(g.record().bagData, 5), 3);
    EXPECT_EQ(gm.GetBagCount(), 3);
    EXPECT_EQ(g.prefs->saves, saves) << "AddBag does not save";
    gm.AddBagWithSave(6);
    EXPECT_EQ(g.prefs->saves, saves + 1);

    // Capacity 7 at goods-stand level 1; AddBag itself does not test it.
    for (int i = 0; i < 2; ++i) gm.AddBag(7);
    EXPECT_FALSE(gm.IsBagMax());
    gm.AddBag(7);
    EXPECT_TRUE(gm.IsBagMax());
    gm.AddBag(8);
    EXPECT_EQ(gm.GetBagCount(), 8);

    // The collection's ceiling, and a fresh entry that is not limited.
    gm.AddItem(5, 999999999);
    gm.AddItem(5, 2);
    EXPECT_EQ(CountOf(g.record().itemData, 5), 1000000000);
    // An id without a row changes nothing but still refreshes and saves.
    saves = g.prefs->saves;
    auto before = g.record().itemData->Count();
    gm.AddItem(9999, 1);
    gm.AddBag(9999);
    EXPECT_EQ(g.record().itemData->Count(), before);
    EXPECT_EQ(CountOf(g.record().bagData, 9999), -1);
    EXPECT_EQ(g.prefs->saves, saves + 1);
    // Random bag items come from the table's ids 1-156 only.
    for (int i = 0; i < 200; ++i) gm.RandomAddBag();
    EXPECT_EQ(CountOf(g.record().bagData, 200), -1);
}

TEST(Goods, EmptyingTheBagMovesEveryEntrySavingOncePerEntryAndOnceMore) {
    Game g;
    g.Start();
    GameManager& gm = g.gm();
    gm.AddBag(3);
    gm.AddBag(3);
    gm.AddBag(7);
    gm.AddItem(7, 4);
    int saves = g.prefs->saves;
    gm.RecvBag();
    EXPECT_EQ(g.prefs->saves, saves + 3);
    EXPECT_EQ(gm.GetBagCount(), 0);
    EXPECT_EQ(CountOf(g.record().itemData, 3), 2);
    EXPECT_EQ(CountOf(g.record().itemData, 7), 5);
    auto saved = g.Saved();
    EXPECT_EQ(saved->bagData->Count(), 0);
    EXPECT_EQ(CountOf(saved->itemData, 3), 2);
}

// Points are the loose stock of material 1 plus what the collection holds; paying takes the
// stock first and then breaks items down one at a time.
TEST(Goods, PointsAndPayingAsATable) {
    struct Case {
        const char* what;
        int32_t stock;      // material 1 in stock (-1: no stock entry)
        int32_t quarters;   // items worth 25 in the collection
        int32_t cost;
        int32_t pointsBefore, pointsAfter, stockAfter, quartersAfter;
    } cases[] = {
        {"stock covers it", 40, 0, 30, 40, 10, 10, 0},
        {"stock then one item", 10, 4, 30, 110, 80, 5, 3},
        {"points only as items", -1, 6, 100, 150, 50, 0, 2},
        {"exactly the price", 0, 4, 100, 100, 0, 0, 0},
        {"more than owned drops the rest", 10, 4, 500, 110, 0, 0, 0},
        {"a zero cost costs nothing", 10, 4, 0, 110, 110, 10, 4},
    };
    for (const auto& c : cases) {
        Game g;
        g.Start();
        GameManager& gm = g.gm();
        if (c.stock >= 0) gm.AddMaterial(kPointMaterialID, c.stock);
        if (c.quarters > 0) gm.AddItem(200, c.quarters);
        EXPECT_EQ(gm.GetPoint(), c.pointsBefore) << c.what;
        EXPECT_TRUE(gm.CheckPoint(c.pointsBefore)) << c.what;
        EXPECT_FALSE(gm.CheckPoint(c.pointsBefore + 1)) << c.what;
        int saves = g.prefs->saves;
        Engine::List<std::shared_ptr<MaterialNumData>> price;
        auto due = std::make_shared<MaterialNumData>();
        due->materialMasterID = kPointMaterialID;
        due->num = c.cost;
        price.Add(due);
        gm.RemoveMaterial(price);
        EXPECT_EQ(gm.GetPoint(), c.pointsAfter) << c.what;
        EXPECT_EQ(std::max(0, StockOf(g.record(), kPointMaterialID)), c.stockAfter) << c.what;
        if (c.quarters > 0) {
            EXPECT_EQ(CountOf(g.record().itemData, 200), c.quartersAfter) << c.what << ": entry kept at 0";
        }
        EXPECT_EQ(g.prefs->saves, saves + 1) << c.what;
    }
}

TEST(Goods, StockAndPointCapsAndPictures) {
    Game g;
    Engine::Sprite one, two;
    one.name = "Item_1";
    two.name = "Item_2";
    g.rt->resources().RegisterSprites("Items/Textures/Item", {one, two});
    g.Start();
    GameManager& gm = g.gm();
    gm.AddMaterial(2, 5);
    gm.AddMaterial(2, 999999999);
    EXPECT_EQ(StockOf(g.record(), 2), 1000000000);
    int saves = g.prefs->saves;
    gm.AddPoint(7);
    EXPECT_EQ(g.prefs->saves, saves + 1);
    EXPECT_EQ(gm.GetPoint(), 7);
    ASSERT_NE(gm.GetItemSprite("Item_2"), nullptr);
    EXPECT_EQ(gm.GetItemSprite("Item_2")->name, "Item_2");
    EXPECT_EQ(gm.GetItemSprite("Item_12"), nullptr);
}
