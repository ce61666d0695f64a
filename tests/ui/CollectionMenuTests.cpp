// The collection book of the shipped scene "game_01" as a player meets it: the count of kinds,
// the new-item marks and when they go, the locked cells, the info panel under real taps, and the
// scroll view that moves and clips the grid.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "tests/game/GameFixture.h"
#include "ui/CollectionMenu.h"
#include "ui/TweenAnimation.h"

using namespace GameTests;
using Velbrook::CollectionMenu;

namespace {

constexpr double kFrame = 1.0 / 60;

std::string ShippedItemTable() {
    std::ifstream in(std::string(VELBROOK_CONTENT_DIR) + "/Master/ItemMaster");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Book : Game {
    // The shipped item table unless the test gives one.
    explicit Book(const std::string& table = ShippedItemTable()) { rt->resources().RegisterText("Master/ItemMaster", table); }

    CollectionMenu& menu() { return *rt->FindObjectOfType<CollectionMenu>(true); }
    Engine::Transform& cell(int id) { return *menu().content->transform().GetChild(id - 1); }
    Engine::GameObject& part(int id, const char* name) { return *cell(id).Find(name)->gameObject(); }
    // The mark as set, also while the closed book hides it.
    bool marked(int id) { return part(id, "Text").activeSelf(); }
    std::string count() { return menu().allText->text; }
    std::vector<int32_t> seen() { return std::vector<int32_t>(record().getData->begin(), record().getData->end()); }
    // Past the next refresh of the grid, which comes at most a second after any change.
    void Refresh() { front->RunFor(1.05, kFrame); }
    void Tap(Engine::GameObject& target) {
        const Engine::Vector2 at = target.GetComponent<Engine::RectTransform>()->ScreenRect().center();
        Engine::Input::InjectPress(0, at);
        front->Step(kFrame);
        Engine::Input::InjectRelease(0, at);
        front->Step(kFrame);
    }
    void OpenFully() {
        menu().Open();
        front->RunFor(0.5, kFrame);
    }
};

}  // namespace

// The count must be the kinds obtained over the kinds of the table: not the rows minus one, and
// a duplicate row is no extra kind.
TEST(CollectionBook, CountsTheKindsObtainedOverTheKindsOfTheItemTable) {
    std::string duplicated = "//id\n";
    for (int id = 1; id <= 10; ++id) duplicated += std::to_string(id) + ",1,n,i,1,0,0\n";
    duplicated += "5,1,again,i,1,0,0\n";
    struct Case {
        std::string table;
        std::vector<int> owned;
        const char* count;
    } cases[] = {
        {ShippedItemTable(), {}, "0 / 156"},
        {ShippedItemTable(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 156}, "12 / 156"},
        {TestItemTable(), {200, 1, 2}, "3 / 157"},  // 156 kinds and the extra 200
        {duplicated, {5, 9}, "2 / 10"},
    };
    for (const auto& c : cases) {
        Book b(c.table);
        b.Start();
        for (int id : c.owned) b.gm().AddItem(id, 2);
        b.Refresh();
        EXPECT_EQ(b.count(), c.count);
    }
    Book all;
    all.Start();
    for (int id = 1; id <= 156; ++id) all.gm().AddItem(id, 1);
    all.Refresh();
    EXPECT_EQ(all.count(), "156 / 156");
    EXPECT_EQ(all.menu().content->transform().childCount(), 156);
}

// A kind obtained while the book is closed must get its mark in the next refresh, kinds already
// seen must have none, and Close() must take the marks away and record the kinds in the
// collection's order, each once, without saving.
TEST(CollectionBook, MarksNewKindsWithinASecondAndCloseMarksThemSeen) {
    Book b;
    b.Start();
    b.gm().AddItem(7, 1);
    b.gm().AddItem(3, 1);
    b.record().getData->Add(3);
    b.Refresh();
    EXPECT_TRUE(b.marked(7));
    EXPECT_FALSE(b.marked(3));
    EXPECT_FALSE(b.marked(9));

    b.gm().AddItem(9, 1);  // while closed
    b.Refresh();
    EXPECT_TRUE(b.marked(9));

    b.OpenFully();
    EXPECT_TRUE(b.marked(7));
    EXPECT_TRUE(b.marked(9));
    const int saves = b.prefs->saves;
    b.menu().Close();
    EXPECT_EQ(b.seen(), (std::vector<int32_t>{3, 7, 9}));
    EXPECT_EQ(b.prefs->saves, saves);
    b.Refresh();
    EXPECT_FALSE(b.menu().IsOpen());
    b.menu().Open();
    b.Refresh();
    for (int id : {3, 7, 9}) EXPECT_FALSE(b.marked(id)) << id;
    b.menu().Close();
    EXPECT_EQ(b.seen(), (std::vector<int32_t>{3, 7, 9}));
}

// The HUD's return button closes every menu, open or not: a book never opened must still record
// every obtained kind as seen and stay hidden.
TEST(CollectionBook, CloseMarksEveryObtainedKindSeenEvenWhenTheBookWasNeverOpened) {
    Book b;
    b.Start();
    for (int id : {12, 4, 150}) b.gm().AddItem(id, 1);
    b.Refresh();
    EXPECT_TRUE(b.marked(150));
    EXPECT_FALSE(b.menu().IsOpen());
    b.menu().Close();
    b.menu().Close();
    EXPECT_EQ(b.seen(), (std::vector<int32_t>{12, 4, 150}));
    b.Refresh();
    EXPECT_FALSE(b.menu().IsOpen());
    EXPECT_FALSE(b.menu().lineObj->activeSelf());
    for (int id : {12, 4, 150}) EXPECT_FALSE(b.marked(id)) << id;
}

// Cells of kinds not found must show the locked look and nothing pressable; found kinds show
// their own picture.
TEST(CollectionBook, CellsOfKindsNotFoundAreLockedAndFoundOnesShowTheirPicture) {
    Book b;
    b.Start();
    b.gm().AddItem(2, 1);
    b.gm().AddItem(77, 1);
    b.Refresh();
    b.OpenFully();
    for (int id = 1; id <= 156; ++id) {
        const bool found = id == 2 || id == 77;
        EXPECT_EQ(b.part(id, "Button").activeInHierarchy(), found) << id;
        EXPECT_EQ(b.part(id, "lock").activeInHierarchy(), !found) << id;
    }
    auto* picture = b.part(77, "Button").GetComponent<Engine::Image>();
    ASSERT_TRUE(picture->sprite.has_value());
    EXPECT_EQ(picture->sprite->name, "Item_77");
    // A tap on a locked cell opens nothing.
    b.Tap(*b.cell(5).gameObject());
    b.front->RunFor(0.3, kFrame);
    EXPECT_FALSE(b.menu().infoObj->activeInHierarchy());
    EXPECT_FALSE(b.menu().targetObj->activeInHierarchy());
}

// Tapping icons: the first tap shows the panel with its animation; a second tap while it is
// shown must change its content without playing the animation again. The marker follows the
// tapped cell and stays there across closing, and closing hides the panel.
TEST(CollectionBook, ASecondIconTapChangesThePanelWithoutReplayingItsAnimation) {
    Book b;
    b.Start();
    b.gm().AddItem(1, 4);
    b.gm().AddItem(2, 1);
    b.Refresh();
    b.OpenFully();
    CollectionMenu& m = b.menu();
    EXPECT_FALSE(m.infoObj->activeInHierarchy());

    b.Tap(b.part(1, "Button"));
    EXPECT_TRUE(m.infoObj->activeInHierarchy());
    EXPECT_TRUE(m.infoAnime->playing);
    EXPECT_EQ(m.infoTitle->text, "どんぐり");
    EXPECT_EQ(m.infoText->text, "帽子をかぶった小さな木の実。リスの大好物。");
    EXPECT_EQ(m.infoNum->text, "× 4");
    ASSERT_TRUE(m.infoIcon->sprite.has_value());
    EXPECT_EQ(m.infoIcon->sprite->name, "Item_1");
    EXPECT_EQ(m.targetObj->transform().parent(), &b.cell(1));
    b.front->RunFor(0.5, kFrame);
    ASSERT_FALSE(m.infoAnime->playing);
    const float played = m.infoAnime->currentTime;

    b.Tap(b.part(2, "Button"));
    EXPECT_EQ(m.infoTitle->text, "まつぼっくり");
    EXPECT_EQ(m.infoIcon->sprite->name, "Item_2");
    EXPECT_EQ(m.infoNum->text, "× 1");
    EXPECT_FALSE(m.infoAnime->playing);
    EXPECT_FLOAT_EQ(m.infoAnime->currentTime, played);
    EXPECT_EQ(m.targetObj->transform().parent(), &b.cell(2));
    // The marker fills the cell it is put under, as its own layout says.
    EXPECT_EQ(m.targetObj->GetComponent<Engine::RectTransform>()->ScreenRect().center(),
              b.cell(2).gameObject()->GetComponent<Engine::RectTransform>()->ScreenRect().center());

    m.Close();
    b.front->RunFor(0.5, kFrame);
    EXPECT_FALSE(m.IsOpen());
    EXPECT_FALSE(m.infoObj->activeSelf());
    m.Open();
    b.front->RunFor(0.5, kFrame);
    EXPECT_FALSE(m.infoObj->activeInHierarchy());
    EXPECT_TRUE(m.targetObj->activeInHierarchy());
    EXPECT_EQ(m.targetObj->transform().parent(), &b.cell(2));
}

// The grid is far taller than its view: a drag must scroll it, and the cells outside the view
// must be clipped (neither hit nor, in the drawing tests, drawn).
TEST(CollectionBook, TheScrollViewScrollsTheGridAndClipsIt) {
    Book b;
    b.Start();
    b.gm().AddItem(1, 1);
    b.gm().AddItem(156, 1);
    b.Refresh();
    b.OpenFully();
    CollectionMenu& m = b.menu();
    auto* view = m.content->transform().parent()->gameObject()->GetComponent<Engine::RectTransform>();
    const Engine::Rect viewRect = view->ScreenRect();
    auto* last = b.part(156, "Button").GetComponent<Engine::Graphic>();
    const Engine::Vector2 lastAt = last->rectTransform()->ScreenRect().center();
    EXPECT_FALSE(viewRect.Contains(lastAt));
    EXPECT_FALSE(last->Raycast(lastAt));
    EXPECT_TRUE(b.part(1, "Button").GetComponent<Engine::Graphic>()->Raycast(
        b.part(1, "Button").GetComponent<Engine::RectTransform>()->ScreenRect().center()));

    // A finger drags the grid up by most of the view's height, in steps.
    const float before = m.content->anchoredPosition.y;
    const Engine::Vector2 start = viewRect.center();
    Engine::Input::InjectPress(0, {start.x, start.y});
    b.front->Step(kFrame);
    for (int i = 1; i <= 10; ++i) {
        // Screen y grows upward: toward the view's top.
        Engine::Input::InjectMove(0, {start.x, start.y + viewRect.height * 0.04f * static_cast<float>(i)});
        b.front->Step(kFrame);
    }
    Engine::Input::InjectRelease(0);
    b.front->Step(kFrame);
    EXPECT_GT(m.content->anchoredPosition.y, before + 100);
    EXPECT_FALSE(m.infoObj->activeInHierarchy());  // a drag is no tap
    // Scrolled to the end, the last row comes into view and takes taps.
    for (int i = 0; i < 40; ++i) {
        Engine::Input::InjectScroll(start, {0, -100});
        b.front->Step(kFrame);
    }
    b.front->RunFor(1.0, kFrame);
    const Engine::Vector2 lastNow = last->rectTransform()->ScreenRect().center();
    EXPECT_TRUE(viewRect.Contains(lastNow));
    b.Tap(b.part(156, "Button"));
    EXPECT_TRUE(m.infoObj->activeInHierarchy());
    EXPECT_EQ(m.infoTitle->text, "この星の記憶");
}
