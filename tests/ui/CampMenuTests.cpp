// The camp window of the shipped game scene "game_01": the camp page's rows (levels, prices,
// icons, lock covers), its level-up buttons, the decoration page's rows with the shipped
// catalogue (counts, lock covers, buying and placing), the tabs, and what opening and closing do
// to the edits. Pressed as a player would, through the touch input and the real event system.
#include <gtest/gtest.h>

#include <string>

#include "deco/DecoManager.h"
#include "field/CameraManager.h"
#include "field/PlayerControl.h"
#include "program/ScenarioSteps.h"
#include "tests/game/GameFixture.h"
#include "ui/CampMenu.h"
#include "ui/UIManager.h"

using Velbrook::CampMenu;
using Velbrook::CampType;
using Velbrook::DecoManager;

namespace {

// Each test starts a whole game, clicks through the camp window and reads back the texts, the
// visible objects and the saved record. Camp is the shared fixture: a record handed to it is
// stored before the game starts, so the window opens on that state. Clicks and point changes run
// frames, because the page is read only after it has had time to refresh. Levels and
// WithDecorations build the records, the second on top of the first. The expected numbers rest on
// the shipped prices and catalogue, so a change there means changing them here.
constexpr double kFrame = 1.0 / 60;

// The record has to be stored before Start(), which brings up the game that reads it. Without a
// record the game starts from the fixture's own player. PlayerControl is disabled once the scene
// exists, before any test clicks.
struct Camp : GameTests::Game {
    explicit Camp(const std::optional<Velbrook::PlayerData>& record = std::nullopt) {
        if (record) Store(*record);
        Start();
        rt->Find("Player")->GetComponent<Velbrook::PlayerControl>()->enabled = false;
    }
    CampMenu& menu() { return *gm().UIManager->campMenu; }
    Velbrook::UIManager& ui() { return *gm().UIManager; }
    DecoManager& decos() { return *gm().DecoManager; }
    void Frames(int n) { front->RunFrames(n, kFrame); }
    // The lambda lets the click run frames of this game while it presses. A failed ASSERT_TRUE
    // leaves only this helper, so the test body still goes on to its next line.
    void Click(const std::string& path) {
        auto clicked = Velbrook::Cli::Click(*rt, path, [this](int n) { Frames(n); });
        ASSERT_TRUE(clicked) << clicked.error();
    }
    // The drawer gets 30 frames, half a second, before the camp button inside it is pressed, and
    // the window the same again. The camp button toggles, so this is for a closed window.
    void Open() {
        Click("drawer/menuButton");
        Frames(30);
        Click("menuContent/campButton");
        Frames(30);
    }
    // The path starts at the menu's own object. A missing object or component gives a marker text
    // instead of a null access, so a failed comparison prints which path was wrong.
    std::string Text(const std::string& path) {
        Engine::Transform* t = menu().gameObject()->transform().Find(path);
        if (!t) return "<no " + path + ">";
        auto* text = t->gameObject()->GetComponent<Engine::Text>();
        return text ? text->text : "<not a text>";
    }
    // False for a missing path as well as for an object hidden by itself or by a parent, so
    // EXPECT_FALSE alone does not prove that the path exists.
    bool Shown(const std::string& path) {
        Engine::Transform* t = menu().gameObject()->transform().Find(path);
        return t && t->gameObject()->activeInHierarchy();
    }
    // Points as the loose stock only: the test item table's collection is empty.
    void SetPoints(int32_t points) {
        // Adds the difference, which may be negative: going from 10000 to 399 adds -9601. The
        // frame afterwards lets the page take up the new total.
        gm().AddPoint(points - gm().GetPoint());
        Frames(1);
    }
};

// The ids are fixed per building: 3 for oar, 2 for goods, 1 for chest. Levels(30, 2, 10) therefore
// stores id 3 at level 30, id 2 at level 2 and id 1 at level 10.
Velbrook::PlayerData Levels(int32_t oar, int32_t goods, int32_t chest) {
    Velbrook::PlayerData p;
    p.campData = Velbrook::NewRecordList<Velbrook::CampData>();
    for (auto [id, level] : {std::pair{3, oar}, std::pair{2, goods}, std::pair{1, chest}}) {
        auto c = std::make_shared<Velbrook::CampData>();
        c->uniqueID = id;
        c->level = level;
        p.campData->Add(c);
    }
    return p;
}

// For Text() and Shown(), which search from the menu's object. Click() searches the whole game and
// is given shorter paths.
const std::string kRow = "windowObj/campObj/rows/";

}  // namespace

TEST(CampMenuPage, RowsShowLevelsPricesWithoutGroupingAndTheCoverThatSaysWhy) {
    Camp g(Levels(30, 2, 10));
    g.Open();
    ASSERT_TRUE(g.menu().IsOpen());
    ASSERT_EQ(g.menu().state, CampMenu::State::Camp);
    g.SetPoints(10000);
    g.Frames(1);
    struct Row {
        const char* name;
        const char* level;
        const char* price;
        bool canBuy;
        const char* cover;
    };
    // Ore works at its top level, goods stand at 2 (400 points), chest at 10 (10000 points).
    for (int32_t points : {399, 10000, 12345}) {
        // 399 is one point short of the goods price, 10000 meets the chest's price exactly, and
        // 12345 comes last so that the check after the loop finds a total with grouped digits.
        g.SetPoints(points);
        // Rebuilt on each pass because canBuy depends on the points. At the top level there is no
        // next price, so the price is empty and the cover differs from the one for too few points.
        const Row rows[] = {{"Oar", "30", "", false, "さいだい"},
                            {"Goods", "2", "400", points >= 400, "ロック"},
                            {"Chest", "10", "10000", points >= 10000, "ロック"}};
        for (const Row& r : rows) {
            const std::string row = kRow + r.name + "/";
            SCOPED_TRACE(std::string(r.name) + " with " + std::to_string(points) + " points");
            EXPECT_EQ(g.Text(row + "level_num"), r.level);
            EXPECT_EQ(g.Text(row + "button/point"), r.price);
            EXPECT_EQ(g.Shown(row + "button/level"), r.canBuy);
            EXPECT_EQ(g.Shown(row + "button/lock"), !r.canBuy);
            if (!r.canBuy) {
                EXPECT_EQ(g.Text(row + "button/lock/lock_text"), r.cover);
            }
        }
        EXPECT_EQ(g.Text("windowObj/campObj/allpoint"), Velbrook::UIManager::FormatPoints(points));
    }
    // The loop compares with FormatPoints() itself, so only this literal pins down what the format
    // looks like.
    EXPECT_EQ(g.Text("windowObj/campObj/allpoint"), "12,345") << "the total groups its digits";
    auto* icon = g.menu().camps[2]->transform().Find("icon")->gameObject()->GetComponent<Engine::Image>();
    ASSERT_TRUE(icon->sprite);
    EXPECT_EQ(icon->sprite->name, g.building(CampType::Chest).GetNowTexture().name) << "the chest's look for level 10";
}

TEST(CampMenuPage, TheLevelUpButtonBuysTheNextLevelAndSaves) {
    Camp g;
    g.Open();
    g.SetPoints(250);
    ASSERT_TRUE(g.Shown(kRow + "Goods/button/level"));
    // Read after SetPoints(), so that only saves from the click onward count.
    const int savesBefore = g.prefs->saves;
    g.Click("Goods/button/level");
    EXPECT_EQ(g.building(CampType::Goods).level, 2);
    // Level 2 costs 100, so 250 leaves 150, which is below the 400 asked for level 3.
    EXPECT_EQ(g.gm().GetPoint(), 150);
    EXPECT_GT(g.prefs->saves, savesBefore);
    // The saved record holds all three buildings, though only one was bought.
    EXPECT_EQ(g.Saved()->campData->Count(), 3);
    g.Frames(1);
    EXPECT_EQ(g.Text(kRow + "Goods/level_num"), "2");
    EXPECT_EQ(g.Text(kRow + "Goods/button/point"), "400");
    EXPECT_FALSE(g.Shown(kRow + "Goods/button/level")) << "150 points do not buy level 3";
}

TEST(CampMenuWindow, OpeningStartsTheCampEditAndClosingEndsEveryEdit) {
    Camp g;
    EXPECT_FALSE(g.ui().IsCampEdit());
    g.Open();
    EXPECT_TRUE(g.ui().IsCampEdit());
    EXPECT_TRUE(g.ui().IsOpen(Velbrook::UIManager::Menu::Camp));
    EXPECT_TRUE(g.camp().IsEdit()) << "a building of the camp is under edit";
    EXPECT_TRUE(g.ui().campEditMenu->activeSelf());
    // Another 90 frames, 1.5 seconds, pass before the camera is expected in its edit state.
    g.Frames(90);
    EXPECT_EQ(g.gm().CameraManager->state, Velbrook::CameraManager::State::Edit);

    // The decoration tab with no decoration standing: the page shows, no pop-up.
    g.Click("tabs/decoButtorn");
    EXPECT_EQ(g.menu().state, CampMenu::State::Deco);
    EXPECT_TRUE(g.Shown("windowObj/decoObj"));
    EXPECT_FALSE(g.Shown("windowObj/campObj"));
    EXPECT_FALSE(g.camp().IsEdit());
    EXPECT_FALSE(g.ui().campEditMenu->activeSelf());
    g.Click("tabs/campButtorn");
    EXPECT_EQ(g.menu().state, CampMenu::State::Camp);
    EXPECT_TRUE(g.camp().IsEdit());

    // Another menu of the drawer closes the window and its edits.
    g.Click("menuContent/bagButton");
    g.Frames(30);
    EXPECT_FALSE(g.menu().IsOpen());
    EXPECT_FALSE(g.ui().IsCampEdit());
    EXPECT_FALSE(g.camp().IsEdit());
    EXPECT_FALSE(g.ui().campEditMenu->activeSelf());
}

namespace {

// Row i of the decoration page, by the shipped catalogue's order.
std::string DecoRow(const Camp& g, size_t i) {
    // Rows are named by uniqueID, not by position. The const_cast is needed only because decos()
    // is not const; nothing is changed here.
    return "Deco" + std::to_string(const_cast<Camp&>(g).decos().decoList.at(i).uniqueID) + "/";
}

// The first `standing` entries are placed and the rest are stock: with 3 and 7, entries 0 to 2
// stand and 3 to 9 are stocked. Positions form rows of five, 1.5 apart; entry 7 gets x = 2 * 1.5 -
// 3 = 0 and, by integer division, y = 6 + 1 * 1.5 = 7.5.
Velbrook::PlayerData WithDecorations(int32_t id, int standing, int stocked) {
    Velbrook::PlayerData p = Levels(1, 1, 1);
    p.decoData = Velbrook::NewRecordList<Velbrook::DecoSaveData>();
    for (int i = 0; i < standing + stocked; ++i) {
        auto d = std::make_shared<Velbrook::DecoSaveData>();
        d->stock = i >= standing;
        d->uniqueID = id;
        d->groupID = 1;
        d->editX = static_cast<float>(i % 5) * 1.5f - 3;
        d->editY = 6 + static_cast<float>(i / 5) * 1.5f;
        p.decoData->Add(d);
    }
    return p;
}

}  // namespace

TEST(CampMenuDecorations, RowsShowPlacedOverOwnedAndLockWhatCannotBeDone) {
    Camp g(WithDecorations(1, 3, 7));
    g.Open();
    g.Click("tabs/decoButtorn");
    // Plenty of points, so that a lock seen below cannot come from the price.
    g.SetPoints(1000000);
    const std::string first = "windowObj/decoObj/scroll/viewport/content/" + DecoRow(g, 0);
    const std::string second = "windowObj/decoObj/scroll/viewport/content/" + DecoRow(g, 1);
    EXPECT_EQ(g.Text(first + "title"), g.decos().decoList[0].decoName);
    EXPECT_EQ(g.Text(first + "button/point"), std::to_string(g.decos().decoList[0].point));
    EXPECT_EQ(g.Text(first + "button2/space"), "3 / 10");
    EXPECT_TRUE(g.Shown(first + "button/lock")) << "ten owned: no more, whatever the points";
    EXPECT_FALSE(g.Shown(first + "button2/lock")) << "seven in stock to set up";
    EXPECT_EQ(g.Text(second + "button2/space"), "0 / 0");
    EXPECT_FALSE(g.Shown(second + "button/lock"));
    EXPECT_TRUE(g.Shown(second + "button2/lock")) << "nothing in stock";

    const int32_t price = g.decos().decoList[1].point;
    g.SetPoints(price - 1);
    EXPECT_TRUE(g.Shown(second + "button/lock")) << "one point short";
    for (size_t i = 0; i < g.decos().decoList.size(); ++i) {
        const int32_t point = g.decos().decoList[i].point;
        EXPECT_EQ(g.Text("windowObj/decoObj/scroll/viewport/content/" + DecoRow(g, i) + "button/point"), std::to_string(point))
            << "prices carry no digit grouping";
    }
    EXPECT_GE(g.decos().decoList.back().point, 10000) << "the catalogue has a price that grouping would change";
}

TEST(CampMenuDecorations, BuyingChargesAndSelectsPlacingTakesFromStockAndRefusalsCostNothing) {
    Camp g(WithDecorations(1, 3, 7));
    g.Open();
    g.Click("tabs/decoButtorn");
    const Velbrook::DecoData& bench = g.decos().decoList[1];
    // Exactly the price, so the purchase must succeed at the boundary and leave 0.
    g.SetPoints(bench.point);
    const std::string second = DecoRow(g, 1);
    g.Click(second + "button/level");
    EXPECT_EQ(g.gm().GetPoint(), 0);
    ASSERT_EQ(g.decos().GetEditDecoCount(bench.uniqueID), 1);
    Velbrook::DecoBase* bought = g.decos().GetEditDeco();
    ASSERT_NE(bought, nullptr) << "the new decoration is selected";
    EXPECT_EQ(bought->decoID, bench.uniqueID);
    // Ten decorations came with the record, 3 standing and 7 stocked, and the purchase adds one.
    EXPECT_EQ(g.Saved()->decoData->Count(), 11) << "the charge saved the record with the new decoration";

    // Too poor now, and the first decoration is at its limit: neither buy does anything.
    g.Click(second + "button/level");
    // Calls Buy() directly, so the refusal is tested in the menu itself and not through the
    // button's cover.
    g.menu().Buy(g.decos().decoList[0].uniqueID);
    EXPECT_EQ(g.decos().GetEditDecoCount(bench.uniqueID), 1);
    EXPECT_EQ(g.decos().GetEditDecoCount(g.decos().decoList[0].uniqueID), 3);

    // A decoration that cannot be made costs nothing.
    g.SetPoints(100000);
    // Taking the model away makes this entry impossible to create, while the points stay at a
    // known 100000 for the comparison.
    g.decos().decoList[2].model = nullptr;
    g.menu().Buy(g.decos().decoList[2].uniqueID);
    EXPECT_EQ(g.gm().GetPoint(), 100000);

    // The place button sets one up from the stock and selects it; the bench's is locked.
    g.Click(DecoRow(g, 0) + "button2/level");
    // One moves from stock to field: 7 becomes 6 in stock and 3 becomes 4 standing.
    EXPECT_EQ(g.decos().GetStockDecoCount(g.decos().decoList[0].uniqueID), 6);
    EXPECT_EQ(g.decos().GetEditDecoCount(g.decos().decoList[0].uniqueID), 4);
    ASSERT_NE(g.decos().GetEditDeco(), nullptr);
    EXPECT_EQ(g.decos().GetEditDeco()->decoID, g.decos().decoList[0].uniqueID);
    EXPECT_FALSE(bought->IsEdit()) << "the earlier selection ended";
}

TEST(CampMenuDecorations, ClosingUndoesTheUnconfirmedMoveAndTheNextOpeningShowsTheCampPage) {
    Camp g(WithDecorations(1, 1, 0));
    g.Open();
    g.Click("tabs/decoButtorn");
    Velbrook::DecoBase* d = g.decos().GetEditDeco();
    ASSERT_NE(d, nullptr) << "the decoration tab selects the group's first decoration";
    // A copy taken before the move, to compare with after closing.
    const Engine::Vector3 at = d->editPos;
    g.Click("campEditMenu/editMove");
    g.decos().SetEditDrag({-2, 0, 0});
    // Without a real change of position here, the undo checks below would pass without proving
    // anything.
    ASSERT_NE(d->editPos, at);
    g.Click("drawer/menuContent/campButton");  // toggles the window shut
    EXPECT_EQ(d->editPos, at);
    EXPECT_EQ(d->transform().position(), at);
    // The page state is already None before the 30 frames that the window gets to close, which is
    // why the next opening starts on the camp page, not on the decorations.
    EXPECT_EQ(g.menu().state, CampMenu::State::None);
    g.Frames(30);
    EXPECT_FALSE(g.menu().IsOpen());
    g.Click("menuContent/campButton");
    g.Frames(30);
    EXPECT_EQ(g.menu().state, CampMenu::State::Camp);
    EXPECT_TRUE(g.Shown("windowObj/campObj"));
    EXPECT_FALSE(g.Shown("windowObj/decoObj"));
}
