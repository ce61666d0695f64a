// The player character: which item it heads for, how it walks (over the navigation mesh, around
// what stands in the way), picking into the bag until it is full.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "field/PlayerControl.h"
#include "tests/field/FieldWorld.h"

using namespace FieldTests;
using Velbrook::PlayerControl;

namespace {

std::shared_ptr<const Engine::AnimatorController> Controller() {
    auto c = std::make_shared<Engine::AnimatorController>();
    c->parameters = {{"state", 0}};
    Engine::AnimatorLayer layer;
    layer.states = {{.name = "Idle", .length = 1, .speed = 1, .loop = true, .events = {}},
                    {.name = "Walk", .length = 1, .speed = 1, .loop = true, .events = {}},
                    {.name = "Pick", .length = 0.5f, .speed = 1, .loop = false, .events = {}}};
    using Transition = Engine::AnimatorTransition;
    layer.transitions = {Transition::FromAnyWhenEquals("state", 0, "Idle"),
                         Transition::FromAnyWhenEquals("state", 1, "Walk"),
                         Transition::FromAnyWhenEquals("state", 2, "Pick")};
    c->layers.push_back(layer);
    return c;
}

void PlaceCharacter(Engine::Runtime& r, Engine::Vector3 at) {
    Engine::GameObject* o = r.CreateObject("Player");
    o->transform().localPosition = at;
    o->AddComponent<Engine::NavMeshAgent>()->speed = 9;  // the character sets its own speed
    o->AddComponent<Engine::Animator>()->controller = Controller();
    o->AddComponent<PlayerControl>();
}

struct WalkWorld : FieldWorld {
    explicit WalkWorld(std::function<void(Engine::Runtime&)> more)
        : FieldWorld([more](Engine::Runtime& r) {
              AddGround(r, true);
              more(r);
          }) {}
    PlayerControl& player() { return *rt->FindObjectOfType<PlayerControl>(); }
    int State() { return player().animator->GetInteger("state"); }
};

}  // namespace

TEST(Character, WalksToTheNearestItemAndPicksUntilTheBagIsFull) {
    WalkWorld w([](Engine::Runtime& r) {
        PlaceArea(r, "area", {0, 0, 0}, 30, 1, {1}, 600);
        PlaceCharacter(r, {0, 0, 0});
        // Eight items in reach: more than the level-1 bag of 7 holds. "b" and "c" are equally
        // near; "b" comes first in the item list.
        PlaceItem(r, "far", {0, 0.4f, 8});
        PlaceItem(r, "b", {3, 0.4f, 0});
        PlaceItem(r, "c", {-3, 0.4f, 0});
        for (int i = 0; i < 5; ++i) PlaceItem(r, "x" + std::to_string(i), {6, 0.4f, -4.0f + 2.0f * static_cast<float>(i)});
    });
    PlayerControl& p = w.player();
    EXPECT_FLOAT_EQ(p.agent->speed, 2.0f);
    w.front->RunFrames(3, 1.0 / 60);
    ASSERT_TRUE(p.targetItem);
    EXPECT_EQ(p.targetItem->gameObject()->name, "b") << "ties go to the earlier item";
    EXPECT_EQ(w.State(), 1);
    // 3 m at 2 m/s, then the half-second pick-up.
    w.front->RunFor(1.3, 1.0 / 60);
    EXPECT_EQ(w.gm().GetBagCount(), 0);
    w.front->RunFor(1.5, 1.0 / 60);
    EXPECT_EQ(w.gm().GetBagCount(), 1);
    EXPECT_TRUE(w.item("b").IsDelay);
    // Then on until the bag is full, and idle from then on.
    w.front->RunFor(60, 1.0 / 60);
    EXPECT_EQ(w.gm().GetBagCount(), 7);
    EXPECT_EQ(w.State(), 0);
    w.gm().RecvBag();
    w.front->RunFrames(3, 1.0 / 60);
    EXPECT_EQ(w.State(), 1) << "an emptied bag sends it walking again";
}

TEST(Character, ChoosesAgainWhenItsTargetIsTakenAndNeverChoosesHiddenItems) {
    WalkWorld w([](Engine::Runtime& r) {
        PlaceArea(r, "area", {0, 0, 0}, 40, 1, {1}, 600);
        PlaceCharacter(r, {0, 0, 0});
        PlaceItem(r, "outOfReach", {0, 0.4f, 9.5f});  // beyond the level-1 reach of 9.2 m
        PlaceItem(r, "first", {4, 0.4f, 0});
        PlaceItem(r, "second", {-6, 0.4f, 0});
    });
    w.front->RunFrames(3, 1.0 / 60);
    PlayerControl& p = w.player();
    ASSERT_EQ(p.targetItem->gameObject()->name, "first");
    w.item("first").CheckGetArea({4, 0, 0});  // the player taps it away
    w.front->Step(1.0 / 60);
    EXPECT_EQ(p.targetItem->gameObject()->name, "second");
    w.item("second").UseItem();
    w.front->RunFrames(5, 1.0 / 60);
    EXPECT_FALSE(p.targetItem) << "a hidden item is never chosen";
}

// The walk follows the navigation mesh: with a wall between, the way is longer than the line.
TEST(Character, WalksAroundWhatStandsInTheWay) {
    WalkWorld w([](Engine::Runtime& r) {
        PlaceArea(r, "area", {0, 0, 0}, 30, 1, {1}, 600);
        Engine::GameObject* wall = r.CreateObject("wall");
        wall->transform().localPosition = {0, 1, 3};
        auto* cut = wall->AddComponent<Engine::NavMeshObstacle>();
        cut->size = {8, 2, 0.5f};
        PlaceCharacter(r, {0, 0, 0});
        PlaceItem(r, "behind", {0, 0.4f, 6});
    });
    Engine::Vector3 last = w.player().transform().position();
    float walked = 0;
    for (int i = 0; i < 60 * 20 && w.gm().GetBagCount() == 0; ++i) {
        w.front->Step(1.0 / 60);
        Engine::Vector3 now = w.player().transform().position();
        Engine::Vector3 step = now - last;
        step.y = 0;
        walked += step.magnitude();
        last = now;
    }
    EXPECT_EQ(w.gm().GetBagCount(), 1);
    EXPECT_GT(walked, 9.0f) << "the straight line is 6 m; around the 8 m wall it is over 9";
}
