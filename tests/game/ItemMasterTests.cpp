// The item master reader: which lines become rows, where a bad number stops the reading, and
// that the shipped table is complete.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/ItemMaster.h"
#include "game/MasterManager.h"

using namespace Velbrook;

namespace {
// Plain values copied out of a loaded row, so that a whole table can be compared as one string.
struct Row {
    int id, type;
    std::string name, info;
    int points;
};

// Keeps the list's order. The points come from the first entry of materialData, so each loaded row
// must hold a non-null list with at least one material in it.
std::vector<Row> Rows(const ItemMaster& m) {
    std::vector<Row> out;
    for (const auto& r : m.itemMasterList)
        out.push_back({r->itemID, r->itemType, r->itemName.str(), r->itemInfo.str(), (*r->materialData)[0]->num});
    return out;
}

// Each row ends in ";", so an empty table gives "" and a row with empty texts still shows its
// place: "4/1///9;". Order, count and duplicates all take part in the comparison.
std::string Describe(const std::vector<Row>& rows) {
    std::string s;
    for (const auto& r : rows)
        s += std::to_string(r.id) + "/" + std::to_string(r.type) + "/" + r.name + "/" + r.info + "/" +
             std::to_string(r.points) + ";";
    return s;
}
}  // namespace

// Two outcomes are kept apart. A line with the wrong number of fields or with "//" in it is
// dropped silently and reading goes on. A bad number logs an error and ends the reading: rows
// before it stay, and a good line after it, such as id 3 after "ab", is not loaded.
TEST(ItemMasterReader, TurnsLinesIntoRowsAsATableOfCases) {
    struct Case {
        const char* what;
        std::string text;
        std::string rows;   // Describe() of the expected rows
        std::string error;  // a logged error containing this, or empty for none
    } cases[] = {
        {"LF lines after a comment line", "//id,type\n1,2,どんぐり,木の実。,3,0,0\n2,1,B,b,4,0,0\n",
         "1/2/どんぐり/木の実。/3;2/1/B/b/4;", ""},
        {"CRLF lines", "1,1,A,a,1,0,0\r\n2,1,B,b,2,0,0\r\n", "1/1/A/a/1;2/1/B/b/2;", ""},
        {"CR lines", "1,1,A,a,1,0,0\r2,1,B,b,2,0,0", "1/1/A/a/1;2/1/B/b/2;", ""},
        {"// inside a text skips the row", "12,3,Name,a//b,40,0,0\n13,3,N,t,5,0,0", "13/3/N/t/5;", ""},
        {"6 and 8 fields are skipped, later rows load", "1,1,A,a,1,0\n2,1,B,b,2,0,0,0\n3,1,C,c,3,0,0\n",
         "3/1/C/c/3;", ""},
        {"blank lines are skipped", "\n\n1,1,A,a,1,0,0\n\n", "1/1/A/a/1;", ""},
        {"spaced and signed integers", " 7 ,+2,A,a, -5 ,x,y\n", "7/2/A/a/-5;", ""},
        {"empty texts are kept", "4,1,,,9,0,0", "4/1///9;", ""},
        {"letters in the id stop the reading", "1,1,A,a,1,0,0\nab,1,B,b,2,0,0\n3,1,C,c,3,0,0\n", "1/1/A/a/1;",
         "ab"},
        {"letters in the points stop the reading", "1,1,A,a,1,0,0\n2,1,B,b,1x,0,0\n", "1/1/A/a/1;", "1x"},
        {"a number beyond Int32 stops the reading", "1,1,A,a,99999999999,0,0\n", "", "99999999999"},
        {"columns 5 and 6 are not read", "5,1,A,a,1,letters,more\n", "5/1/A/a/1;", ""},
    };
    for (const auto& c : cases) {
        // A new capture and a new table for each case, so neither messages nor rows carry over to
        // the next.
        Engine::LogCapture log;
        ItemMaster m;
        m.ReadText(c.text);
        EXPECT_EQ(Describe(Rows(m)), c.rows) << c.what;
        // An empty error demands silence at every level, not just the absence of errors.
        if (c.error.empty())
            EXPECT_TRUE(log.Lines().empty()) << c.what;
        else
            EXPECT_TRUE(log.Contains(c.error, Engine::LogLevel::Error)) << c.what;
    }
}

TEST(ItemMasterReader, DuplicateIdsKeepTheFirstRowAndMaterialChecksNeedAPositiveAmount) {
    ItemMaster m;
    m.ReadText("5,1,first,a,3,0,0\n5,1,second,b,0,0,0\n6,1,zero,c,0,0,0\n");
    // The duplicate stays in the list; only the lookup by id prefers the first row.
    ASSERT_EQ(m.itemMasterList.Count(), 3);
    EXPECT_EQ(m.GetMasterDataByItemID(5)->itemName, "first");
    EXPECT_EQ(m.GetMasterDataByItemID(99), nullptr);
    // The points answer to CheckMaterial(1): 3 passes and 0 fails. Asking row 5 for 2 fails
    // although its amount is positive.
    EXPECT_TRUE(m.GetMasterDataByItemID(5)->CheckMaterial(1));
    EXPECT_FALSE(m.GetMasterDataByItemID(5)->CheckMaterial(2));
    EXPECT_FALSE(m.GetMasterDataByItemID(6)->CheckMaterial(1));
    ItemMasterData absent;
    // A new record starts with an empty list, not a null one, so null has to be set by hand.
    absent.materialData = nullptr;
    EXPECT_FALSE(absent.CheckMaterial(1));
}

// The shipped table must give every id the game draws (1 to 156) exactly one row with texts and
// a positive point value.
TEST(ItemMasterTable, TheShippedTableHasEveryItemOnce) {
    Engine::Runtime rt{Engine::Services{}};
    rt.resources().SetContentRoot(VELBROOK_CONTENT_DIR);
    // Must exist before SetUp, which reads the table, or its messages would be missed.
    Engine::LogCapture log;
    auto* master = rt.CreateObject("m")->AddComponent<MasterManager>();
    master->SetUp();
    EXPECT_TRUE(log.Lines().empty());
    // With exactly 156 rows and each id from 1 to 156 found below, no id can be doubled or out of
    // range.
    ASSERT_EQ(master->ItemMaster->itemMasterList.Count(), 156);
    for (int id = 1; id <= 156; ++id) {
        auto row = master->ItemMaster->GetMasterDataByItemID(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_FALSE(row->itemName.empty()) << id;
        EXPECT_FALSE(row->itemInfo.empty()) << id;
        EXPECT_TRUE(row->CheckMaterial(1)) << id;
    }
}

TEST(ItemMasterTable, AMissingResourceIsLoggedAndLeavesAnEmptyTable) {
    Engine::Runtime rt{Engine::Services{}};
    rt.resources().SetContentRoot("/nonexistent");
    Engine::LogCapture log;
    auto* master = rt.CreateObject("m")->AddComponent<MasterManager>();
    master->SetUp();
    // The table object exists even after the failed read, so it can be queried without a null
    // check.
    EXPECT_EQ(master->ItemMaster->itemMasterList.Count(), 0);
    EXPECT_TRUE(log.Contains("Master/ItemMaster", Engine::LogLevel::Error));
}
