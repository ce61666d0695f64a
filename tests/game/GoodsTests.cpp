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
// stock first and then breaks items down (one at a time, as the rule says, or in batches that
// come to the same).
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

namespace {

// Paying exactly as the rule is written: one unit broken down at a time. The reference for the
// game's payment, which breaks several units at once where that gives the same result.
void PayUnitByUnit(PlayerData& p, int32_t k, int32_t n) {
    auto add = [&](int32_t id, int32_t num) {
        for (auto& m : *p.materialData)
            if (m->materialMasterID == id) {
                m->num = static_cast<int32_t>(std::min<int64_t>(int64_t{m->num} + num, GameManager::ITEM_MAX));
                return;
            }
        p.materialData->Add(std::make_shared<MaterialNumData>(MaterialNumData{id, num}));
    };
    while (n > 0) {
        std::shared_ptr<MaterialNumData> stock;
        for (auto& m : *p.materialData)
            if (m->materialMasterID == k && m->num > 0) {
                stock = m;
                break;
            }
        if (stock) {
            const int64_t left = int64_t{stock->num} - n;
            if (left >= 0) {
                stock->num = static_cast<int32_t>(left);
                return;
            }
            stock->num = 0;
            n = static_cast<int32_t>(-left);
        }
        std::shared_ptr<ItemNumData> item;
        for (auto& e : *p.itemData)
            if (e->itemMaster->CheckMaterial(k) && e->num > 0) {
                item = e;
                break;
            }
        if (!item) return;
        for (const auto& m : *item->itemMaster->materialData) add(m->materialMasterID, m->num);
        item->num -= 1;
    }
}

std::shared_ptr<ItemNumData> Entry(int32_t id, int32_t count, std::vector<MaterialNumData> row) {
    auto master = std::make_shared<ItemMasterData>();
    master->itemID = id;
    for (const auto& m : row) master->materialData->Add(std::make_shared<MaterialNumData>(m));
    return std::make_shared<ItemNumData>(ItemNumData{master, count});
}

std::string Lists(const PlayerData& p) {
    std::string s = "stock";
    for (const auto& m : *p.materialData) s += " " + std::to_string(m->materialMasterID) + ":" + std::to_string(m->num);
    s += " items";
    for (const auto& e : *p.itemData) s += " " + std::to_string(e->itemMaster->itemID) + "x" + std::to_string(e->num);
    return s;
}

}  // namespace

// Guards the batched breakdown of items against drifting from the unit-by-unit rule: for each
// state (ordinary ones, and the crafted shapes a save can hold: several stock entries of one
// material, negative amounts, rows yielding a material twice or past the stock's ceiling) the
// game's payment leaves the same stock and counts as paying one unit at a time.
TEST(Goods, PayingBreaksItemsDownAsUnitByUnitWouldInEveryState) {
    using Row = std::vector<MaterialNumData>;
    struct Case {
        const char* what;
        std::vector<MaterialNumData> stock;
        std::vector<std::shared_ptr<ItemNumData>> items;
        int32_t cost;
    };
    const Case cases[] = {
        {"many small items", {{1, 3}}, {Entry(300, 5000, Row{{1, 2}})}, 7001},
        {"several rows in order", {}, {Entry(300, 10, Row{{1, 3}}), Entry(301, 400, Row{{1, 7}, {2, 5}})}, 1000},
        {"a row yielding points twice", {{1, 0}}, {Entry(300, 900, Row{{1, 2}, {2, 1}, {1, 3}})}, 1234},
        {"two stock entries of points", {{1, 5}, {2, 1}, {1, 4}}, {Entry(300, 50, Row{{1, 3}})}, 100},
        {"a negative stock entry", {{1, -20}}, {Entry(300, 50, Row{{1, 3}})}, 60},
        {"a row with a negative amount", {}, {Entry(300, 50, Row{{1, 4}, {2, -1}})}, 90},
        {"a row taking back what the ceiling cut", {{2, 999999998}}, {Entry(300, 50, Row{{1, 1}, {2, 5}, {2, -5}})}, 10},
        {"a negative first stock entry", {{1, -20}, {1, 8}}, {Entry(300, 50, Row{{1, 3}})}, 60},
        {"another material near its ceiling", {{2, 999999990}}, {Entry(300, 80, Row{{1, 1}, {2, 1}})}, 60},
        {"a yield past the ceiling", {}, {Entry(300, 3, Row{{1, 600000000}, {1, 600000000}})}, 2000000000},
        {"batches bounded by the ceiling", {}, {Entry(300, 1000000000, Row{{1, 3}})}, 2147483647},
        {"more than owned", {{1, 10}}, {Entry(300, 30, Row{{1, 3}})}, 5000},
    };
    for (const auto& c : cases) {
        Game g;
        g.Start();
        PlayerData& live = g.record();
        live.materialData->Clear();
        live.itemData->Clear();
        for (const auto& m : c.stock) live.materialData->Add(std::make_shared<MaterialNumData>(m));
        for (const auto& e : c.items) live.itemData->Add(std::make_shared<ItemNumData>(*e));

        PlayerData expected;
        expected.materialData = NewRecordList<MaterialNumData>();
        expected.itemData = NewRecordList<ItemNumData>();
        for (const auto& m : c.stock) expected.materialData->Add(std::make_shared<MaterialNumData>(m));
        for (const auto& e : c.items) expected.itemData->Add(std::make_shared<ItemNumData>(*e));
        // Too many units for the reference to pay one by one: that outcome is worked out by hand.
        const bool byHand = c.items.front()->num > 100000;
        if (!byHand) PayUnitByUnit(expected, kPointMaterialID, c.cost);

        Engine::List<std::shared_ptr<MaterialNumData>> price;
        price.Add(std::make_shared<MaterialNumData>(MaterialNumData{kPointMaterialID, c.cost}));
        g.gm().RemoveMaterial(price);
        if (byHand) {
            // 715827883 units of 3 pay 2147483647 and leave 2 in stock.
            EXPECT_EQ(Lists(live), "stock 1:2 items 300x284172117") << c.what;
        } else {
            EXPECT_EQ(Lists(live), Lists(expected)) << c.what;
        }
    }
}
