// The message box, the name window and the first-start slides in the shipped scene "game_01",
// played with a player's touches and typing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/ui/Input.h"
#include "field/ItemSprite.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/game/GameFixture.h"
#include "ui/CommonDialog.h"
#include "ui/NameInput.h"
#include "ui/TutorialManager.h"

namespace {

using GameTests::Game;
using Velbrook::CommonDialog;
using Velbrook::NameInput;
using Velbrook::TutorialManager;

constexpr double kFrame = 1.0 / 60;

struct Shipped : Game {
    // firstStart: no name stored and the slides not yet seen.
    explicit Shipped(bool firstStart = false) {
        if (firstStart) {
            (void)prefs->inner->DeleteKey("PLAYER_NAME_KEY");
            (void)prefs->inner->DeleteKey(TutorialManager::FLAG_KEY);
        }
        Start();
    }
    template <class T>
    T& Window() {
        T* w = rt->FindObjectOfType<T>();
        EXPECT_NE(w, nullptr);
        return *w;
    }
    // A finger down and, a frame later, up at the centre of the element's rectangle.
    void Tap(Engine::Component& widget) {
        const Engine::Vector2 at = widget.GetComponent<Engine::RectTransform>()->ScreenRect().center();
        Engine::Input::InjectPress(0, at);
        front->Step(kFrame);
        Engine::Input::InjectRelease(0, at);
        front->Step(kFrame);
    }
    void Seconds(double s) { front->RunFor(s, kFrame); }
};

bool Shown(const Engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

// Guards against the wrong buttons for a mode, a button that runs another button's action or
// none, an action run before the closing has begun, and a window that never hides.
TEST(DialogWindows, TheDialogShowsTheButtonsOfItsModeAndEachButtonClosesThenRunsItsAction) {
    struct Case {
        const char* name;
        bool yesNo;
        bool pressYes;  // in yes/no mode: which of the two
        const char* expected;
    } cases[] = {{"yes of a yes/no", true, true, "yes"}, {"no of a yes/no", true, false, "no"}, {"the single button", false, true, "yes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shipped g;
        CommonDialog& dialog = g.Window<CommonDialog>();
        EXPECT_FALSE(dialog.windowObj->activeInHierarchy()) << "hidden until asked";
        std::vector<std::string> ran;
        bool closingFirst = false;
        auto act = [&](const char* what) {
            return [&, what] {
                ran.push_back(what);
                closingFirst = dialog.openAnime->playing && dialog.openAnime->reverse;
            };
        };
        if (c.yesNo) dialog.Open("オクッタモノをさくじょします", act("yes"), act("no"));
        else dialog.Open("ひょうじできる広こくがありません。", act("yes"));
        g.Seconds(0.5);
        EXPECT_TRUE(dialog.windowObj->activeInHierarchy());
        EXPECT_EQ(dialog.messageText->text, c.yesNo ? "オクッタモノをさくじょします" : "ひょうじできる広こくがありません。");
        EXPECT_EQ(Shown(dialog.yesButton.Get()), c.yesNo);
        EXPECT_EQ(Shown(dialog.noButton.Get()), c.yesNo);
        EXPECT_EQ(Shown(dialog.singleButton.Get()), !c.yesNo);
        g.Tap(c.yesNo ? (c.pressYes ? *dialog.yesButton : *dialog.noButton) : *dialog.singleButton);
        EXPECT_EQ(ran, std::vector<std::string>{c.expected});
        EXPECT_TRUE(closingFirst) << "the window is already closing when the action runs";
        g.Seconds(0.5);
        EXPECT_FALSE(dialog.windowObj->activeInHierarchy());
    }
}

// Guards against a second request that replaces the message or the actions of the dialog on
// screen, and against an action that reopens the dialog while it is still closing.
TEST(DialogWindows, ARequestWhileTheDialogShowsOrClosesIsDroppedWithItsActions) {
    Shipped g;
    CommonDialog& dialog = g.Window<CommonDialog>();
    int first = 0, second = 0, reopened = 0;
    dialog.Open("first", [&] {
        ++first;
        dialog.Open("again", [&] { ++reopened; });
    });
    g.Seconds(0.5);
    dialog.Open("second", [&] { ++second; }, [&] { ++second; });
    g.front->Step(kFrame);
    EXPECT_EQ(dialog.messageText->text, "first");
    EXPECT_FALSE(Shown(dialog.yesButton.Get())) << "still the single-button mode of the first request";
    g.Tap(*dialog.singleButton);
    EXPECT_EQ(first, 1);
    g.Seconds(0.5);
    EXPECT_FALSE(dialog.windowObj->activeInHierarchy()) << "the reopening inside the action was dropped";
    EXPECT_EQ(dialog.messageText->text, "first");
    EXPECT_EQ(second + reopened, 0);
}

// Guards against a first start without the name window, an empty name that is taken, a name
// trimmed or refused for being spaces, and a decided name that is not kept, stored and shown.
TEST(DialogWindows, TheNameWindowOfAFirstStartRefusesAnEmptyNameAndKeepsSpacesAsTyped) {
    Shipped g(/*firstStart=*/true);
    NameInput& name = g.Window<NameInput>();
    ASSERT_TRUE(name.windowObj->activeInHierarchy()) << "no name stored: the window opens at start";
    g.rt->FindObjectOfType<TutorialManager>()->slideParent->SetActive(false);  // out of the way
    g.Seconds(0.5);
    g.Tap(*name.decideButton);
    g.Seconds(0.5);
    EXPECT_TRUE(name.windowObj->activeInHierarchy()) << "an empty name is refused silently";
    EXPECT_EQ(g.gm().PlayerName, "");
    g.Tap(*name.inputField);
    ASSERT_TRUE(name.inputField->isFocused());
    Engine::Input::InjectText("   ");
    g.front->Step(kFrame);
    g.Tap(*name.decideButton);
    EXPECT_EQ(g.gm().PlayerName, "   ");
    EXPECT_EQ(g.prefs->GetString("PLAYER_NAME_KEY", "?"), "   ");
    g.Seconds(0.5);
    EXPECT_FALSE(name.windowObj->activeInHierarchy());
    EXPECT_EQ(g.rt->Find("PlayerName")->GetComponent<Engine::Text>()->text, "   ") << "the label over the character";
}

// Guards against the window's callback staying the first one when the window is asked again
// while open, and against an open that empties a field being typed into.
TEST(DialogWindows, OpeningTheNameWindowAgainWhileItShowsOnlyTakesTheNewCallback) {
    Shipped g;
    NameInput& name = g.Window<NameInput>();
    std::string got, old;
    name.Open([&](const std::string& s) { old = s; });
    g.Seconds(0.5);
    name.inputField->text = "Mira";
    name.Open([&](const std::string& s) { got = s; });
    EXPECT_EQ(name.inputField->text, "Mira");
    g.Tap(*name.decideButton);
    EXPECT_EQ(got, "Mira");
    EXPECT_EQ(old, "");
}

// Guards against a first tap that waits, a tap inside the 0.6 s after a counted one that
// counts, a delay that runs down while the slides are hidden, slides that do not end after the
// last one, a flag not written, and slides shown again at the next start.
TEST(DialogWindows, TheSlidesCountATapAtOnceThenOneEverySixTenthsAndEndForGood) {
    Shipped g(/*firstStart=*/true);
    TutorialManager& tutorial = g.Window<TutorialManager>();
    ASSERT_TRUE(tutorial.slideParent->activeInHierarchy());
    const int n = static_cast<int>(tutorial.slide.size());
    ASSERT_GE(n, 4);
    auto shownSlides = [&] {
        std::vector<int> shown;
        for (int i = 0; i < n; ++i)
            if (tutorial.slide[static_cast<size_t>(i)]->activeInHierarchy()) shown.push_back(i);
        return shown;
    };
    EXPECT_EQ(shownSlides(), std::vector<int>{0});
    g.Tap(*tutorial.screen);
    EXPECT_EQ(shownSlides(), std::vector<int>{1}) << "the first tap counts at once";
    g.Seconds(0.4);
    g.Tap(*tutorial.screen);  // about 0.45 s after the counted tap
    EXPECT_EQ(shownSlides(), std::vector<int>{1});
    g.Seconds(0.2);
    g.Tap(*tutorial.screen);
    EXPECT_EQ(shownSlides(), std::vector<int>{2});
    for (int i = 3; i <= n; ++i) {
        EXPECT_EQ(g.prefs->GetInt(TutorialManager::FLAG_KEY, 0), 0) << "written only past the last slide";
        g.Seconds(0.7);
        g.Tap(*tutorial.screen);
    }
    EXPECT_FALSE(tutorial.slideParent->activeInHierarchy());
    EXPECT_TRUE(shownSlides().empty());
    EXPECT_EQ(g.prefs->GetInt(TutorialManager::FLAG_KEY, 0), 1);
    const float left = tutorial.clickDelay;
    g.Seconds(2);
    EXPECT_FLOAT_EQ(tutorial.clickDelay, left) << "the delay runs down only while the slides show";

    Shipped next;  // the fixture's player has seen the slides
    EXPECT_FALSE(next.Window<TutorialManager>().slideParent->activeInHierarchy());
    EXPECT_FALSE(next.Window<NameInput>().windowObj->activeInHierarchy());
}

// Guards against first-start windows that let a tap through to the field beneath them: the
// slides and the name window each cover the whole screen until they are done with.
TEST(DialogWindows, TapsOnTheSlidesOrTheNameWindowDoNotReachTheField) {
    Shipped g(/*firstStart=*/true);
    // A shown item well inside the picture.
    Engine::Vector3 at;
    bool found = false;
    for (auto& h : g.gm().ItemList) {
        if (!h || !h->IsEnable() || found) continue;
        at = Engine::Camera::main()->WorldToScreenPoint(h->transform().position());
        found = at.x > 100 && at.x < 800 && at.y > 300 && at.y < 1300;
    }
    ASSERT_TRUE(found);
    auto tapItem = [&] {
        Engine::Input::InjectPress(0, {at.x, at.y});
        g.front->Step(kFrame);
        Engine::Input::InjectRelease(0, {at.x, at.y});
        g.Seconds(0.2);
    };
    auto held = [&] {
        int n = 0;
        for (const auto& e : *g.record().itemData) n += e->num;
        return n;
    };
    g.Seconds(0.1);
    const int before = held();
    auto taken = [&] { return held() - before; };
    tapItem();
    EXPECT_EQ(taken(), 0) << "under the slides";
    g.Window<TutorialManager>().slideParent->SetActive(false);
    tapItem();
    EXPECT_EQ(taken(), 0) << "under the name window";
    g.Window<NameInput>().windowObj->SetActive(false);
    tapItem();
    EXPECT_GT(taken(), 0) << "the same tap on the open field takes the item";
}

}  // namespace
