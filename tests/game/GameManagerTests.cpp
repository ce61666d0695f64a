// The game manager's start-up, offline progress, lottery clock, saving and pause/resume.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "records/DateStamp.h"
#include "tests/game/GameFixture.h"

using namespace Velbrook;
using namespace GameTests;
using std::chrono::seconds;

namespace {

std::shared_ptr<PlayerData> RecordSavedAgo(Engine::SystemTime now, int64_t secondsAgo) {
    auto p = std::make_shared<PlayerData>();
    p->campData = NewRecordList<CampData>();
    p->decoData = NewRecordList<DecoSaveData>();
    p->materialData = NewRecordList<MaterialNumData>();
    p->itemData = NewRecordList<ItemNumData>();
    p->bagData = NewRecordList<ItemNumData>();
    p->getData = std::make_shared<Engine::List<int32_t>>();
    p->saveTime = DateStamp::FromTime(now - seconds(secondsAgo));
    return p;
}

void FillBag(PlayerData& p, int32_t items) {
    auto e = std::make_shared<ItemNumData>();
    e->itemMaster = std::make_shared<ItemMasterData>();
    e->itemMaster->itemID = 1;
    e->num = items;
    p.bagData->Add(e);
}

}  // namespace

TEST(StartUp, AFirstStartGetsAFreshRecordWithOneDrawAndNoOfflineProgress) {
    Game g;
    Engine::LogCapture log;
    g.Start();
    PlayerData& p = g.record();
    EXPECT_EQ(p.gachaCount, 1);
    EXPECT_EQ(p.gachaTime, 0);
    EXPECT_EQ(p.saveTime, 0);
    for (bool present : {p.campData != nullptr, p.decoData != nullptr, p.materialData != nullptr,
                         p.itemData != nullptr, p.bagData != nullptr, p.getData != nullptr})
        EXPECT_TRUE(present);
    EXPECT_EQ(p.bagData->Count(), 0);
    EXPECT_TRUE(g.gm().loadComplete);
    EXPECT_EQ(g.gm().MasterManager->ItemMaster->itemMasterList.Count(), 157);
    EXPECT_FALSE(log.Contains("read error"));
    EXPECT_EQ(g.prefs->saves, 0) << "a start alone saves nothing";
}

// Offline progress and the lottery clock, from a save made some time before the start.
TEST(StartUp, OfflineProgressAndTheLotteryClockAsATable) {
    const Engine::SystemTime now = At("2026-05-01T10:00:00");
    struct Case {
        const char* what;
        int64_t secondsAgo;
        int64_t gachaTime;
        int32_t gachaCount, bagBefore, savedGoodsLevel;
        int64_t expectGachaTime;
        int32_t expectGachaCount, expectBag;
    } cases[] = {
        {"95 s away: three draws", 95, 0, 1, 0, 1, 95, 1, 3},
        {"29 s away: no draw", 29, 10, 1, 0, 1, 39, 1, 0},
        {"30 s away: one draw", 30, 0, 1, 0, 1, 30, 1, 1},
        {"25 h away banks four periods", 25 * 3600, 100, 0, 0, 1, 3700, 4, 7},
        {"three periods onto three draws stop at five", 3 * 21600, 0, 3, 0, 1, 0, 5, 7},
        // The start-up frame's 1/60 s makes -3600 s read as -3599.98, truncated toward zero.
        {"clock set back an hour", -3600, 500, 1, 0, 1, -3099, 1, 0},
        {"two free places, ten draws due", 300, 0, 1, 5, 1, 300, 1, 7},
        {"the saved goods level is not yet in force", 3600, 0, 1, 0, 3, 3600, 1, 7},
        {"a stamp in year 1 saturates", -1, 0, 1, 0, 1, 0, 5, 7},
    };
    for (const auto& c : cases) {
        Game g(now);
        auto saved = RecordSavedAgo(now, c.secondsAgo);
        if (c.secondsAgo == -1) saved->saveTime = static_cast<int64_t>(DateStamp::kLocalFlag | 1);  // 0001-01-01
        saved->gachaTime = c.gachaTime;
        saved->gachaCount = c.gachaCount;
        if (c.bagBefore) FillBag(*saved, c.bagBefore);
        auto goods = std::make_shared<CampData>();
        goods->uniqueID = 2;
        goods->level = c.savedGoodsLevel;
        saved->campData->Add(goods);
        g.Store(*saved);
        g.Start();
        EXPECT_EQ(g.record().gachaCount, c.expectGachaCount) << c.what;
        EXPECT_EQ(g.record().gachaTime, c.expectGachaTime) << c.what;
        EXPECT_EQ(BagCountOf(g.record()), c.expectBag) << c.what;
        EXPECT_EQ(g.camp().GetBagLevel(), c.savedGoodsLevel) << c.what << ": restored after the draws";
    }
}

TEST(LotteryClock, CreditsAtMostOneSecondPerFrame) {
    Game g;
    g.Start();
    GameManager& gm = g.gm();
    gm.timeStart = 0;
    int64_t t0 = g.record().gachaTime;
    g.front->Step(2.5);
    EXPECT_EQ(g.record().gachaTime, t0 + 1);
    EXPECT_FLOAT_EQ(gm.timeStart, 1.5f);
    g.front->Step(0.25);
    EXPECT_EQ(g.record().gachaTime, t0 + 2);
    EXPECT_FLOAT_EQ(gm.timeStart, 0.75f);
    g.front->Step(0.25);
    EXPECT_EQ(g.record().gachaTime, t0 + 3);
    // A full period banks a draw on the spot.
    g.record().gachaTime = 21599;
    g.front->Step(1.0);
    EXPECT_EQ(g.record().gachaCount, 2);
    EXPECT_EQ(g.record().gachaTime, 0);
}

TEST(Saving, NothingIsWrittenBeforeTheFirstRead) {
    Engine::Runtime rt{Engine::Services{}};
    auto* gm = rt.CreateObject("gm")->AddComponent<GameManager>();
    gm->SavePlayerData();
    EXPECT_EQ(rt.preferences().ReadString("savedata").value(), std::nullopt);
}

TEST(Saving, TheSaveHoldsTheCampAndTheTimeOfSaving) {
    Game g(At("2026-05-01T10:00:00"));
    g.Start();
    g.building(CampType::Chest).level = 4;
    g.clock->Set(At("2026-05-01T12:30:00"));
    g.gm().AddPoint(1);
    auto saved = g.Saved();
    ASSERT_EQ(saved->campData->Count(), 3);
    EXPECT_EQ((*saved->campData)[0]->level, 4);
    EXPECT_EQ(Engine::FormatLocal(DateStamp::ToTime(saved->saveTime)), "2026-05-01T12:30:00");
    EXPECT_LT(saved->saveTime, 0) << "the local-time flag makes the stamp negative";
}

// An unreadable save must survive the fresh record's first save, under a key of its own.
TEST(Saving, AnUnreadableSaveIsKeptAsideBeforeItIsOverwritten) {
    Game g;
    g.prefs->inner->SetString("savedata", "bm90IGEgc2F2ZQ==");
    Engine::LogCapture log;
    g.Start();
    EXPECT_TRUE(log.Contains("read error", Engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("savedata.unreadable"));
    EXPECT_EQ(g.record().gachaCount, 1) << "a fresh record";
    g.gm().AddPoint(5);
    EXPECT_EQ(g.prefs->inner->GetString("savedata.unreadable"), "bm90IGEgc2F2ZQ==");
    EXPECT_EQ(g.Saved()->gachaCount, 1);
}

TEST(Saving, ARefusedSaveLeavesThePreviousValue) {
    Game g;
    g.Start();
    g.gm().AddPoint(5);
    g.prefs->refuse = true;
    Engine::LogCapture log;
    g.gm().AddPoint(100);
    g.prefs->refuse = false;
    EXPECT_TRUE(log.Contains("refused", Engine::LogLevel::Warning));
    EXPECT_EQ(g.Saved()->materialData->Count(), 1);
    EXPECT_EQ((*g.Saved()->materialData)[0]->num, 5);
}

// Pause saves; resume reads the store again and grants the time spent paused.
TEST(PauseAndResume, ResumeReplacesTheRecordAndGrantsTheTimeAway) {
    Game g(At("2026-05-01T10:00:00"));
    g.Start();
    g.record().gachaCount = 0;
    g.record().gachaTime = 100;
    auto before = g.gm().playerData;
    int saves = g.prefs->saves;
    g.rt->SetPaused(true);
    EXPECT_EQ(g.prefs->saves, saves + 1);
    g.clock->Advance(25 * 3600);
    g.rt->SetPaused(false);
    EXPECT_NE(g.gm().playerData, before) << "a new record object";
    EXPECT_EQ(g.record().gachaCount, 4);
    EXPECT_EQ(g.record().gachaTime, 3700);
    EXPECT_EQ(BagCountOf(g.record()), 7);
}

// A pause save that the store refuses leaves an older record there; the resume must not read it
// back over the progress made since (the record in memory is the newest), and must store the
// kept record as soon as the store accepts writes again.
TEST(PauseAndResume, AResumeAfterARefusedSaveKeepsTheRecordInMemoryAndSavesItAgain) {
    Game g(At("2026-05-01T10:00:00"));
    g.Start();
    g.gm().AddPoint(5);  // stored
    g.prefs->refuse = true;
    Engine::LogCapture log;
    g.gm().AddPoint(100);  // refused, as every write until the disk has room again
    g.rt->SetPaused(true);
    EXPECT_TRUE(g.gm().lastSaveRefused);
    EXPECT_EQ((*g.Saved()->materialData)[0]->num, 5) << "the store holds the older record";
    auto kept = g.gm().playerData;

    // Still refused at the resume: the record stays, and the store still has the old one.
    g.clock->Advance(95);
    g.rt->SetPaused(false);
    EXPECT_EQ(g.gm().playerData, kept);
    EXPECT_EQ(g.gm().GetPoint(), 105);
    EXPECT_EQ(BagCountOf(g.record()), 3) << "the time away is granted all the same";
    EXPECT_EQ(g.record().gachaTime, 95);
    EXPECT_TRUE(log.Contains("the record in memory is kept", Engine::LogLevel::Warning));
    EXPECT_TRUE(g.gm().lastSaveRefused);

    // Accepted again: the next pause and resume store the kept record, then read it as usual.
    g.rt->SetPaused(true);
    g.prefs->refuse = false;
    log.Clear();
    g.rt->SetPaused(false);
    EXPECT_EQ(g.gm().playerData, kept);
    EXPECT_TRUE(log.Contains("the record in memory is kept", Engine::LogLevel::Warning));
    EXPECT_FALSE(g.gm().lastSaveRefused) << "saved again at the resume";
    auto saved = g.Saved();
    EXPECT_EQ((*saved->materialData)[0]->num, 105);
    EXPECT_EQ(BagCountOf(*saved), 3);
    EXPECT_EQ(saved->gachaTime, 95);
    log.Clear();
    g.rt->SetPaused(true);
    g.rt->SetPaused(false);
    EXPECT_NE(g.gm().playerData, kept) << "with the saves accepted, a resume reads the store again";
    EXPECT_EQ(g.gm().GetPoint(), 105);
    EXPECT_FALSE(log.Contains("the record in memory is kept"));
}
