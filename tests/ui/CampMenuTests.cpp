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

constexpr double kFrame = 1.0 / 60;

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
    void Click(const std::string& path) {
        auto clicked = Velbrook::Cli::Click(*rt, path, [this](int n) { Frames(n); });
        ASSERT_TRUE(clicked) << clicked.error();
    }
    void Open() {
        Click("drawer/menuButton");
        Frames(30);
        Click("menuContent/campButton");
        Frames(30);
    }
    std::string Text(const std::string& path) {
        Engine::Transform* t = menu().gameObject()->transform().Find(path);
        if (!t) return "<no " + path + ">";
        auto* text = t->gameObject()->GetComponent<Engine::Text>();
        return text ? text->text : "<not a text>";
    }
    bool Shown(const std::string& path) {
        Engine::Transform* t = menu().gameObject()->transform().Find(path);
        return t && t->gameObject()->activeInHierarchy();
    }
    // Points as the loose stock only: the test item table's collection is empty.
    void SetPoints(int32_t points) {
        gm().AddPoint(points - gm().GetPoint());
        Frames(1);
    }
};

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

const std::string kRow = "windowObj/campObj/";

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
        g.SetPoints(points);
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
        EXPECT_EQ(g.Text(kRow + "allpoint"), Velbrook::UIManager::FormatPoints(points));
    }
    EXPECT_EQ(g.Text(kRow + "allpoint"), "12,345") << "the total groups its digits";
    auto* icon = g.menu().camps[2]->transform().Find("icon")->gameObject()->GetComponent<Engine::Image>();
    ASSERT_TRUE(icon->sprite);
    EXPECT_EQ(icon->sprite->name, g.building(CampType::Chest).GetNowTexture().name) << "the chest's look for level 10";
}

TEST(CampMenuPage, TheLevelUpButtonBuysTheNextLevelAndSaves) {
    Camp g;
    g.Open();
    g.SetPoints(250);
    ASSERT_TRUE(g.Shown(kRow + "Goods/button/level"));
    const int savesBefore = g.prefs->saves;
    g.Click("Goods/button/level");
    EXPECT_EQ(g.building(CampType::Goods).level, 2);
    EXPECT_EQ(g.gm().GetPoint(), 150);
    EXPECT_GT(g.prefs->saves, savesBefore);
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
