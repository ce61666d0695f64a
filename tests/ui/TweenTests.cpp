// The tween player behind the windows: the timeline forward and backward, each tween's slice
// and curve, the PlayWait callback, and the engine's rules for inactive and destroyed objects.
// Frames are 0.25 s so every timeline position is exact in float.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/TweenAnimation.h"
#include "ui/TweenCanvasGroup.h"
#include "ui/TweenColor.h"
#include "ui/TweenPosition.h"
#include "ui/TweenScale.h"

using namespace Engine;
using Velbrook::TweenAnimation;
using Velbrook::TweenCanvasGroup;
using Velbrook::TweenColor;
using Velbrook::TweenPosition;
using Velbrook::TweenScale;

namespace {

constexpr double kFrame = 0.25;

// A window object with its player, and a panel with a canvas group that the tests fade. The
// panel's alpha starts at 0.5, a value no tween of these tests sets, so an untouched panel shows.
struct TweenScene {
    Runtime rt{Services{}};
    GameObject* window = nullptr;
    TweenAnimation* player = nullptr;
    GameObject* panel = nullptr;
    int callbacks = 0;

    TweenScene() {
        window = rt.CreateObject("Window");
        player = window->AddComponent<TweenAnimation>();
        panel = rt.CreateObject("Panel", &window->transform());
        panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
        rt.Frame(kFrame);  // created and started; Time::deltaTime is one frame from here on
    }
    float alpha() const { return panel->GetComponent<CanvasGroup>()->alpha; }
    TweenCanvasGroup* Fade(GameObject* target, float start, float length, float from = 0, float to = 1) {
        auto* t = window->AddComponent<TweenCanvasGroup>();
        t->target = target;
        t->startTime = start;
        t->animationTime = length;
        t->from = from;
        t->to = to;
        return t;
    }
    void PlayWait(bool reverse) {
        player->PlayWait(reverse, [this] { ++callbacks; });
    }
    // The panel's alpha, whether the player is playing, and the callbacks so far.
    std::string State() const {
        char line[64];
        std::snprintf(line, sizeof line, "%.4g %s %d", alpha(), player->playing ? "on" : "off", callbacks);
        return line;
    }
    // The state after the play's own first step, then after each of `frames` frames.
    std::vector<std::string> Run(int frames) {
        std::vector<std::string> seen{State()};
        for (int i = 0; i < frames; ++i) {
            rt.Frame(kFrame);
            seen.push_back(State());
        }
        return seen;
    }
};

}  // namespace

// Guards against the timeline's edges: a play that never ends or ends a frame late, a
// zero-length slice dividing by zero or jumping the wrong way in reverse, a late slice moving
// before its start or snapping back when reversed, curve values overshooting the end values,
// and a callback that runs inside PlayWait itself or never.
TEST(TweenAnimation, PlaysTheTimelineEdgesForwardAndReversed) {
    // Three keys with flat tangents, each value taken exactly on its key: below 0, above 1, inside.
    AnimationCurve wild{{0, 1.5f, 0, 0}, {0.25f, -0.5f, 0, 0}, {0.5f, 2, 0, 0}, {1, 0.5f, 0, 0}};
    struct Case {
        const char* what;
        std::function<void(TweenScene&)> build;
        bool reverse;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no tweens: the play ends in Play's own step and the callback runs at the next check",
         [](TweenScene&) {}, false, {"0.5 off 0", "0.5 off 1", "0.5 off 1"}},
        {"a zero-length slice at 0 jumps to `to` and ends at once",
         [](TweenScene& s) { s.Fade(s.panel, 0, 0); }, false, {"1 off 0", "1 off 1"}},
        {"a zero-length slice at 0 also jumps to `to` reversed",
         [](TweenScene& s) { s.Fade(s.panel, 0, 0); }, true, {"1 off 0", "1 off 1"}},
        {"a zero-length slice inside a longer timeline is at `to` in every reversed frame",
         [](TweenScene& s) {
             s.Fade(s.panel, 0.5f, 0);
             s.Fade(s.rt.CreateObject("Other"), 0, 1);
         },
         true, {"1 on 0", "1 on 0", "1 on 0", "1 off 1", "1 off 1"}},
        {"a one-second ramp forward ends exactly on `to`",
         [](TweenScene& s) { s.Fade(s.panel, 0, 1); }, false,
         {"0.25 on 0", "0.5 on 0", "0.75 on 0", "1 off 1", "1 off 1"}},
        {"a one-second ramp reversed ends exactly on `from`",
         [](TweenScene& s) { s.Fade(s.panel, 0, 1); }, true,
         {"0.75 on 0", "0.5 on 0", "0.25 on 0", "0 off 1", "0 off 1"}},
        {"a late slice holds `from` until it begins",
         [](TweenScene& s) { s.Fade(s.panel, 0.5f, 0.5f); }, false, {"0 on 0", "0 on 0", "0.5 on 0", "1 off 1"}},
        {"reversed, a late slice holds `to` until the timeline is back at its end, then `from` before its start",
         [](TweenScene& s) {
             s.Fade(s.panel, 0.25f, 0.5f);
             s.Fade(s.rt.CreateObject("Other"), 0, 1.25f);
         },
         true, {"1 on 0", "1 on 0", "0.5 on 0", "0 on 0", "0 off 1"}},
        {"curve values outside [0, 1] are clamped to `from` and `to`",
         [&wild](TweenScene& s) { s.Fade(s.panel, 0, 1, 0.2f, 0.6f)->curve = wild; }, false,
         {"0.2 on 0", "0.6 on 0", "0.6 on 0", "0.4 off 1"}},
    };
    for (const Case& c : cases) {
        TweenScene s;
        c.build(s);
        s.PlayWait(c.reverse);
        EXPECT_EQ(s.Run(static_cast<int>(c.expected.size()) - 1), c.expected) << c.what;
    }
}

// Guards against SetUp collecting tweens of other objects, adding its tweens a second time,
// lowering the timeline, and Play collecting again when the player is already set up.
TEST(TweenAnimation, SetUpCollectsItsOwnTweensAndOnlyEverRaisesTheTimeline) {
    TweenScene s;
    EXPECT_FALSE(s.player->tweens.has_value());
    auto* first = s.Fade(s.panel, 0, 1);
    s.Fade(s.panel, 0.5f, 1);
    s.panel->AddComponent<TweenCanvasGroup>()->animationTime = 5;  // another object's tween
    s.player->SetUp();
    ASSERT_TRUE(s.player->tweens.has_value());
    EXPECT_EQ(s.player->tweens->size(), 2u);
    EXPECT_EQ(s.player->totalTime, 1.5f);
    s.player->SetUp();
    EXPECT_EQ(s.player->tweens->size(), 2u);
    EXPECT_EQ(s.player->totalTime, 1.5f) << "SetUp twice leaves the timeline as it was";
    first->animationTime = 0.25f;
    s.player->SetUp();
    EXPECT_EQ(s.player->totalTime, 1.5f) << "a shorter slice never lowers the timeline";
    first->animationTime = 3;
    s.player->SetUp();
    EXPECT_EQ(s.player->totalTime, 3);

    s.Fade(s.panel, 0, 10);  // after set-up: not part of the timeline
    s.player->Play(false);
    EXPECT_EQ(s.player->tweens->size(), 2u);
    EXPECT_EQ(s.player->totalTime, 3);
}

// Guards against a restart that blends from the current state or keeps the old direction, and
// against the PlayWait routine calling back at the end of the interrupted play or twice.
TEST(TweenAnimation, APlayDuringAPlayRestartsTheTimelineAndTheWaitCallsBackOnce) {
    TweenScene s;
    s.Fade(s.panel, 0, 1);
    s.PlayWait(false);
    s.rt.Frame(kFrame);
    EXPECT_EQ(s.State(), "0.5 on 0");
    s.player->Play(true);
    EXPECT_EQ(s.player->currentTime, 0.25f);
    EXPECT_EQ(s.Run(5), (std::vector<std::string>{"0.75 on 0", "0.5 on 0", "0.25 on 0", "0 off 1", "0 off 1",
                                                  "0 off 1"}));
    EXPECT_EQ(s.rt.RoutineCount(), 0u);
}

// Guards against a kind driving the wrong property (a colour landing on the image under a
// label, the position taken from the transform) and against falling back to another
// component when the target lacks the driven one.
TEST(TweenAnimation, EachKindDrivesItsPropertyAndNothingWhenTheTargetLacksIt) {
    TweenScene s;
    auto make = [&s](const char* name) { return s.rt.CreateObject(name, &s.window->transform()); };
    GameObject* group = make("Group");
    group->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* labelled = make("Labelled");
    Image* underLabel = labelled->AddComponent<Image>();
    Text* label = labelled->AddComponent<Text>();
    GameObject* picture = make("Picture");
    Image* image = picture->AddComponent<Image>();
    GameObject* element = make("Element");
    RectTransform* rect = element->AddComponent<RectTransform>();
    GameObject* scaled = make("Scaled");
    // Targets without the driven component: a picture for the fade, a group for the colour, a
    // plain object for the position, and no target at all for the scale.
    GameObject* fadeBare = make("FadeBare");
    Image* fadeBareImage = fadeBare->AddComponent<Image>();
    GameObject* colourBare = make("ColourBare");
    colourBare->AddComponent<CanvasGroup>();
    GameObject* positionBare = make("PositionBare");
    positionBare->transform().localPosition = {1, 2, 3};

    auto slice = [](Velbrook::TweenBase* t, GameObject* target) {
        t->target = target;
        t->animationTime = 1;
    };
    for (GameObject* target : {group, fadeBare}) {
        auto* t = s.window->AddComponent<TweenCanvasGroup>();
        slice(t, target);
        t->from = 0.2f;
        t->to = 1;
    }
    for (GameObject* target : {labelled, picture, colourBare}) {
        auto* t = s.window->AddComponent<TweenColor>();
        slice(t, target);
        t->from = {0, 0.5f, 1, 0};
        t->to = {1, 0.5f, 0, 1};
    }
    for (GameObject* target : {element, positionBare}) {
        auto* t = s.window->AddComponent<TweenPosition>();
        slice(t, target);
        t->from = {-100, 40, 7};
        t->to = {100, 0, -7};
    }
    for (GameObject* target : {scaled, static_cast<GameObject*>(nullptr)}) {
        auto* t = s.window->AddComponent<TweenScale>();
        slice(t, target);
        t->from = {0, 0, 1};
        t->to = {2, 1, 1};
    }

    s.player->Play(false);
    s.rt.Frame(kFrame);  // half-way
    EXPECT_FLOAT_EQ(group->GetComponent<CanvasGroup>()->alpha, 0.6f);
    EXPECT_EQ(label->color, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(underLabel->color, Color::white()) << "the label takes the colour, not the image under it";
    EXPECT_EQ(image->color, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(rect->anchoredPosition, (Vector2{0, 20}));
    EXPECT_EQ(scaled->transform().localScale, (Vector3{1, 0.5f, 1}));
    for (int i = 0; i < 3; ++i) s.rt.Frame(kFrame);
    EXPECT_FALSE(s.player->playing);
    EXPECT_EQ(group->GetComponent<CanvasGroup>()->alpha, 1);
    EXPECT_EQ(label->color, (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(image->color, (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(rect->anchoredPosition, (Vector2{100, 0}));
    EXPECT_EQ(scaled->transform().localScale, (Vector3{2, 1, 1}));

    EXPECT_EQ(fadeBareImage->color, Color::white()) << "a fade without a canvas group touches nothing";
    EXPECT_EQ(fadeBare->GetComponent<CanvasGroup>(), nullptr);
    EXPECT_EQ(colourBare->GetComponent<CanvasGroup>()->alpha, 1) << "a colour without a graphic touches nothing";
    EXPECT_EQ(positionBare->transform().localPosition, (Vector3{1, 2, 3}));
    EXPECT_EQ(positionBare->GetComponent<RectTransform>(), nullptr);
    EXPECT_EQ(s.window->transform().localScale, Vector3::one()) << "a scale without a target touches nothing";
}

// Guards against a player advancing while its object (or a parent) is inactive, and against
// losing its place when the object comes back.
TEST(TweenAnimation, APlayerOnAnInactiveObjectDoesNotAdvance) {
    TweenScene s;
    GameObject* root = s.rt.CreateObject("Root");
    s.window->transform().SetParent(&root->transform());
    s.Fade(s.panel, 0, 1);
    s.player->Play(false);
    s.rt.Frame(kFrame);
    EXPECT_EQ(s.State(), "0.5 on 0");
    root->SetActive(false);
    for (int i = 0; i < 4; ++i) s.rt.Frame(kFrame);
    EXPECT_EQ(s.player->currentTime, 0.5f);
    EXPECT_EQ(s.State(), "0.5 on 0");
    root->SetActive(true);
    EXPECT_EQ(s.Run(2), (std::vector<std::string>{"0.5 on 0", "0.75 on 0", "1 off 0"}));
}

// Guards against a PlayWait callback reaching a window that is gone (the callback would touch
// freed objects), and against a destroyed tween or target stopping the others.
TEST(TweenAnimation, AWaitWhoseObjectIsDestroyedNeverCallsBackAndGoneTweensAreSkipped) {
    {
        TweenScene s;
        s.Fade(s.panel, 0, 1);
        s.PlayWait(false);
        s.rt.Frame(kFrame);
        s.rt.Destroy(s.window);
        for (int i = 0; i < 6; ++i) s.rt.Frame(kFrame);
        EXPECT_EQ(s.callbacks, 0);
        EXPECT_EQ(s.rt.RoutineCount(), 0u);
    }
    {
        TweenScene s;
        GameObject* doomed = s.rt.CreateObject("Doomed");
        doomed->AddComponent<CanvasGroup>();
        s.Fade(doomed, 0, 1);
        auto* goneTween = s.Fade(s.panel, 0, 2, 1, 0);
        s.Fade(s.panel, 0, 1);
        s.PlayWait(false);
        s.rt.Destroy(doomed);
        s.rt.Destroy(goneTween);
        EXPECT_EQ(s.Run(4), (std::vector<std::string>{"0.25 on 0", "0.5 on 0", "0.75 on 0", "1 on 0", "1 on 0"}))
            << "the destroyed tween's slice still sets the timeline's length";
        EXPECT_EQ(s.Run(4).back(), "1 off 1");
    }
}

// Guards against a copied window playing the template's tweens or driving the template's
// targets: the copy's handles must point into the copy.
TEST(TweenAnimation, ACopiedWindowPlaysItsOwnTweensOnItsOwnTargets) {
    TweenScene s;
    s.Fade(s.panel, 0, 1);
    s.player->SetUp();
    GameObject* copy = s.rt.Instantiate(*s.window);
    auto* copyPlayer = copy->GetComponent<TweenAnimation>();
    GameObject* copyPanel = copy->transform().Find("Panel")->gameObject();
    copyPlayer->Play(false);
    for (int i = 0; i < 4; ++i) s.rt.Frame(kFrame);
    EXPECT_EQ(copyPanel->GetComponent<CanvasGroup>()->alpha, 1);
    EXPECT_EQ(s.alpha(), 0.5f) << "the template's panel stays as it was";
    EXPECT_EQ(copyPlayer->tweens->front().Get(), copy->GetComponent<TweenCanvasGroup>());
}
