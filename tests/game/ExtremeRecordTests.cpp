// Saves holding numbers at the ends of their stored range, as a damaged or crafted save can:
// guards against 32-bit sums and products that wrap (a bag near the cap that takes more items,
// a level bought for a wrapped negative price, points that turn negative) or overflow, which is
// undefined behaviour (the debug build's sanitizer aborts on it).
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Log.h"
#include "records/DateStamp.h"
#include "tests/game/GameFixture.h"

using namespace Velbrook;
using namespace GameTests;

namespace {
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();

std::shared_ptr<ItemNumData> Entry(int32_t itemID, int32_t worth, int32_t num) {
    auto e = std::make_shared<ItemNumData>();
    e->itemMaster = std::make_shared<ItemMasterData>();
    e->itemMaster->itemID = itemID;
    auto m = std::make_shared<MaterialNumData>();
    m->materialMasterID = kPointMaterialID;
    m->num = worth;
    e->itemMaster->materialData->Add(m);
    e->num = num;
    return e;
}

std::shared_ptr<CampData> Camp(int32_t uniqueID, int32_t level) {
    auto c = std::make_shared<CampData>();
    c->uniqueID = uniqueID;
    c->level = level;
    return c;
}

// uniqueIDs of the shipped scene's buildings: 1 chest, 2 goods stand, 3 ore works.
std::shared_ptr<PlayerData> Extreme(Engine::SystemTime now) {
    auto p = std::make_shared<PlayerData>();
    p->campData = NewRecordList<CampData>();
    p->materialData = NewRecordList<MaterialNumData>();
    p->itemData = NewRecordList<ItemNumData>();
    p->bagData = NewRecordList<ItemNumData>();
    p->bagData->Add(Entry(3, 3, 2000000000));
    p->bagData->Add(Entry(7, 7, 1000000000));
    p->itemData->Add(Entry(200, 25, 1000000000));   // 25 000 000 000 points
    p->itemData->Add(Entry(201, kMax32, kMax32));   // a row worth the most there is
    auto stock = std::make_shared<MaterialNumData>();
    stock->materialMasterID = kPointMaterialID;
    stock->num = kMax32;
    p->materialData->Add(stock);
    p->campData->Add(Camp(1, kMax32));
    p->campData->Add(Camp(2, 29));
    p->campData->Add(Camp(3, kMax32));
    p->gachaTime = std::numeric_limits<int64_t>::max() - 10;
    p->gachaCount = kMax32;
    p->openCount = kMax32;
    p->saveTime = DateStamp::FromTime(now - std::chrono::hours(1));
    return p;
}
}  // namespace

// The whole game on such a save: start-up with offline progress, frames with the character and
// the income, emptying the bag, a level-up, a pause and a resume.
TEST(ExtremeRecord, ASaveAtTheEndsOfTheStoredRangePlaysWithoutWrapping) {
    const Engine::SystemTime now = At("2026-05-01T10:00:00");
    Game g(now);
    g.Store(*Extreme(now));
    g.Start();
    GameManager& gm = g.gm();

    EXPECT_EQ(gm.GetBagCount(), kMax32) << "3 000 000 000 items, saturated";
    EXPECT_TRUE(gm.IsBagMax());
    EXPECT_EQ(g.record().bagData->Count(), 2) << "the offline draws found the bag full";
    EXPECT_EQ(g.record().gachaCount, GameManager::kGachaBankMax);
    EXPECT_EQ(g.record().gachaTime, 0);
    EXPECT_EQ(gm.GetPoint(), kMax32);
    EXPECT_TRUE(gm.CheckPoint(kMax32));
    auto held = gm.GetMaterialByItem();
    EXPECT_EQ((*held)[0]->num, kMax32) << "count x worth saturates, and so does the total";

    CampManager& cm = g.camp();
    EXPECT_EQ(cm.GetBagMax(), 63);
    EXPECT_TRUE(cm.CheckOreArea({1000, 0, 1000})) << "the top level opens everything";
    EXPECT_TRUE(g.building(CampType::Chest).IsMaxLevel());

    // A minute of play: the character finds the bag full, the chest pays its saturated income
    // into a stock already over the ceiling, which brings it down to the ceiling.
    g.front->RunFor(61, 0.1);
    EXPECT_EQ(g.record().bagData->Count(), 2);
    EXPECT_EQ(gm.GetBagCount(), kMax32);
    EXPECT_EQ((*g.record().materialData)[0]->num, GameManager::ITEM_MAX);

    // A level bought with that stock costs exactly its price.
    CampBace& goods = g.building(CampType::Goods);
    goods.LevelUp();
    EXPECT_EQ(goods.level, 30);
    EXPECT_EQ((*g.record().materialData)[0]->num, GameManager::ITEM_MAX - 29 * 29 * 100);

    // Emptying the bag: new collection entries take the whole count, and the points stay at
    // their bound.
    gm.RecvBag();
    EXPECT_EQ(gm.GetBagCount(), 0);
    ASSERT_EQ(g.record().itemData->Count(), 4);
    EXPECT_EQ((*g.record().itemData)[2]->num, 2000000000);
    EXPECT_EQ((*g.record().itemData)[3]->num, 1000000000);
    EXPECT_EQ(gm.GetPoint(), kMax32);

    g.rt->SetPaused(true);
    g.clock->Advance(24 * 3600);
    g.rt->SetPaused(false);
    EXPECT_EQ(g.record().gachaCount, GameManager::kGachaBankMax);
    EXPECT_EQ(gm.GetPoint(), kMax32);
    EXPECT_EQ(g.record().openCount, kMax32) << "stored as it was";
}

// The price of the next level for any stored level: never wrapped, so never negative and never
// cheaper than the level before it.
TEST(ExtremeRecord, APriceForAnyStoredLevelSaturatesInsteadOfWrapping) {
    Game g;
    g.Start();
    CampBace& chest = g.building(CampType::Chest);
    struct Case {
        int32_t level, cost;
    } cases[] = {{1, 100}, {29, 84100}, {4634, 2147395600}, {4635, kMax32}, {46341, kMax32},
                 {kMax32, kMax32}, {-5000, kMax32}, {-1, 100}, {kMin32, kMax32}};
    for (const auto& c : cases) {
        chest.level = c.level;
        EXPECT_EQ(chest.Cost(), c.cost) << c.level;
    }
    // A chest at -5000 does not rise for free: its price is out of reach of a few points.
    chest.level = -5000;
    g.gm().AddPoint(1000);
    EXPECT_FALSE(chest.CheckLevelUP());
    chest.LevelUp();
    EXPECT_EQ(chest.level, -5000);
    EXPECT_EQ(g.gm().GetPoint(), 1000);

    struct Bag {
        int32_t level, capacity;
    } bags[] = {{1, 7}, {1073741821, kMax32}, {1073741822, kMax32}, {kMax32, kMax32}, {kMin32, kMin32 + 5}};
    for (const auto& b : bags) {
        g.building(CampType::Goods).level = b.level;
        EXPECT_EQ(g.camp().GetBagMax(), b.capacity) << b.level;
    }
}

// Damaged saves can hold null entries and item entries without their row; the read drops them
// (with a warning), so that no rule meets one.
TEST(ExtremeRecord, EmptyEntriesOfADamagedSaveAreDroppedAtTheRead) {
    Game g;
    auto p = std::make_shared<PlayerData>();
    p->bagData = NewRecordList<ItemNumData>();
    p->bagData->Add(nullptr);
    p->bagData->Add(Entry(3, 3, 2));
    p->bagData->Add(std::make_shared<ItemNumData>());  // no row
    p->itemData = NewRecordList<ItemNumData>();
    p->itemData->Add(Entry(200, 25, 4));
    (*p->itemData)[0]->itemMaster->materialData->Add(nullptr);
    p->materialData = NewRecordList<MaterialNumData>();
    p->materialData->Add(nullptr);
    p->campData = NewRecordList<CampData>();
    p->campData->Add(nullptr);
    p->campData->Add(Camp(1, 4));
    g.Store(*p);
    Engine::LogCapture log;
    g.Start();
    EXPECT_TRUE(log.Contains("the save held 5 empty entries", Engine::LogLevel::Warning));
    EXPECT_EQ(g.record().bagData->Count(), 1);
    EXPECT_EQ(g.gm().GetBagCount(), 2);
    EXPECT_EQ(g.gm().GetPoint(), 100);
    EXPECT_EQ(g.building(CampType::Chest).level, 4);
    g.gm().AddPoint(1);
    EXPECT_EQ(g.Saved()->materialData->Count(), 1);
}

// The goods rules rely on the record existing from the first read on; a rule that runs before
// it is a broken start-up order, stopped at once rather than run on a missing record.
TEST(ExtremeRecordDeathTest, AGoodsRuleBeforeTheFirstReadStopsTheGame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Engine::Runtime rt{Engine::Services{}};
            auto* gm = rt.CreateObject("gm")->AddComponent<GameManager>();
            gm->AddPoint(5);
        },
        "check failed: playerData: a rule reached the player record before its first read");
}
