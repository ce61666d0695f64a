// Field items: which area configures them, when they show, how they are taken and come back.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "tests/field/FieldWorld.h"

using namespace FieldTests;
using Velbrook::ItemSprite;

// The highest priority wins whatever the order in which the areas start; priority 0 configures
// nothing.
TEST(FieldItems, TheHighestPriorityAreaConfiguresAnItem) {
    for (bool highFirst : {true, false}) {
        FieldWorld w([&](Engine::Runtime& r) {
            auto low = [&] { PlaceArea(r, "low", {0, 0, 0}, 10, 1, {1}, 5); };
            auto high = [&] { PlaceArea(r, "high", {1, 0, 0}, 10, 3, {2}, 9); };
            if (highFirst) high(), low();
            else low(), high();
            PlaceArea(r, "zero", {0, 0, 0}, 10, 0, {3}, 1);
            PlaceItem(r, "a", {2, 0, 2});
            PlaceItem(r, "outside", {50, 0, 0});
        });
        ItemSprite& a = w.item("a");
        EXPECT_EQ(a.itemMasterID, 2) << highFirst;
        EXPECT_FLOAT_EQ(a.popTime, 9) << highFirst;
        EXPECT_EQ(a.priority, 3);
        EXPECT_EQ(a.Area->name, "high");
        EXPECT_EQ(w.item("outside").itemMasterID, 0);
        EXPECT_FALSE(w.item("outside").IsEnable()) << "no id: hidden";
        EXPECT_FALSE(w.rt->Find("high")->GetComponent<Engine::SphereCollider>()->enabled)
            << "an area's sphere must not catch taps";
    }
}

// A tap takes every shown item within 2 m on the ground plane, heights ignored.
TEST(FieldItems, ATapTakesItemsWithinTwoMetresOnTheGround) {
    struct Case {
        Engine::Vector3 point;
        bool taken;
    } cases[] = {{{2.0f, 0, 0}, true}, {{2.01f, 0, 0}, false}, {{0, 30, 2.0f}, true}, {{1.2f, -5, 1.6f}, true},
                 {{1.5f, 0, 1.5f}, false}};
    for (const auto& c : cases) {
        FieldWorld w([](Engine::Runtime& r) {
            PlaceArea(r, "area", {0, 0, 0}, 5, 1, {4}, 10);
            PlaceItem(r, "a", {0, 0, 0});
        });
        w.item("a").CheckGetArea(c.point);
        EXPECT_EQ(w.Collected(4), c.taken ? 1 : 0) << c.point.x << "," << c.point.y << "," << c.point.z;
        EXPECT_EQ(w.item("a").IsDelay, c.taken);
    }
}

TEST(FieldItems, ATakenItemWaitsThenComesBackDrawnAfresh) {
    FieldWorld w([](Engine::Runtime& r) {
        PlaceArea(r, "area", {0, 0, 0}, 5, 1, {1, 2, 3}, 1.0f);
        PlaceItem(r, "a", {1, 0, 0});
    });
    ItemSprite& a = w.item("a");
    ASSERT_TRUE(a.IsEnable());
    a.CheckGetArea({1, 0, 0});
    EXPECT_EQ(w.CollectedTotal(), 1);
    EXPECT_FALSE(a.IsEnable());
    // Neither a tap nor the character takes it while it waits.
    a.CheckGetArea({1, 0, 0});
    EXPECT_EQ(w.CollectedTotal(), 1);
    // One item in the list: it is visited four times a frame, so a 1 s wait ends in 1/4 s.
    w.front->RunFor(0.2, 1.0 / 60);
    EXPECT_TRUE(a.IsDelay);
    w.front->RunFor(0.1, 1.0 / 60);
    EXPECT_FALSE(a.IsDelay);
    EXPECT_TRUE(a.IsEnable());
    EXPECT_GE(a.itemMasterID, 1);
    EXPECT_LE(a.itemMasterID, 3);
    a.CheckGetArea({1, 0, 0});
    EXPECT_EQ(w.CollectedTotal(), 2);
    // Picking into the bag takes the same path but fills the bag and plays no sound.
    w.front->RunFor(0.3, 1.0 / 60);
    a.AddBag();
    EXPECT_EQ(w.gm().GetBagCount(), 1);
    EXPECT_TRUE(a.IsDelay);
}

// The wait advances by one frame's duration per visit: with eight items, four visits a frame,
// each item ages half a frame per frame.
TEST(FieldItems, WaitsAreCountedPerVisit) {
    FieldWorld w([](Engine::Runtime& r) {
        PlaceArea(r, "area", {0, 0, 0}, 8, 1, {1}, 1.0f);
        for (int i = 0; i < 8; ++i) PlaceItem(r, "i" + std::to_string(i), {static_cast<float>(i) * 0.5f, 0, 0});
    });
    ItemSprite& first = w.item("i0");
    first.UseItem();
    w.front->RunFor(1.5, 0.1);
    EXPECT_TRUE(first.IsDelay) << "about 2 s of frames for a 1 s wait";
    w.front->RunFor(1.0, 0.1);
    EXPECT_FALSE(first.IsDelay);
}

TEST(FieldItems, TheOreReachDecidesWhatIsShown) {
    FieldWorld w([](Engine::Runtime& r) {
        PlaceArea(r, "area", {0, 0, 0}, 40, 1, {5}, 1);
        PlaceItem(r, "near", {9.1f, 0, 0});
        PlaceItem(r, "far", {12, 3, 0});
    });
    w.front->RunFrames(2, 1.0 / 60);
    EXPECT_TRUE(w.item("near").IsEnable());
    EXPECT_FALSE(w.item("far").IsEnable());
    w.item("far").CheckGetArea({12, 0, 0});
    EXPECT_EQ(w.Collected(5), 0) << "a hidden item cannot be taken";
    w.ore().level = 3;  // reach 14.4 m
    EXPECT_FALSE(w.item("far").IsEnable()) << "not before its next visit";
    w.front->Step(1.0 / 60);
    EXPECT_TRUE(w.item("far").IsEnable());
}

TEST(FieldItems, FixedItemsPicturelessItemsAndOneTimeItems) {
    FieldWorld w([](Engine::Runtime& r) {
        PlaceItem(r, "fixed", {1, 0, 0}, 7);
        PlaceArea(r, "nopicture", {0, 0, 5}, 1, 1, {15}, 1);
        PlaceItem(r, "blank", {0, 0, 5});
    });
    // A preset id with no area: taken, hidden by the empty list after its wait, then shown again
    // with the same id at its next visit.
    ItemSprite& fixed = w.item("fixed");
    w.front->Step(1.0 / 60);
    EXPECT_TRUE(fixed.IsEnable());
    fixed.UseItem();
    EXPECT_EQ(w.Collected(7), 1);
    w.front->Step(1.0 / 60);  // the zero wait ends; RePop with an empty list hides it
    EXPECT_FALSE(fixed.IsDelay);
    w.front->Step(1.0 / 60);
    EXPECT_TRUE(fixed.IsEnable());
    EXPECT_EQ(fixed.itemMasterID, 7);

    // No picture for id 15: enabled but drawing nothing, and still takeable.
    ItemSprite& blank = w.item("blank");
    EXPECT_TRUE(blank.IsEnable());
    EXPECT_FALSE(blank.GetComponent<Engine::SpriteRenderer>()->sprite.has_value());
    blank.CheckGetArea({0, 0, 5});
    EXPECT_EQ(w.Collected(15), 1);

    // A one-time item is destroyed when taken and leaves the game manager's list.
    Engine::GameObject* drop = w.rt->CreateObject("drop");
    drop->AddComponent<Engine::SpriteRenderer>();
    auto* once = drop->AddComponent<ItemSprite>();
    once->SetOnceData(std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{2}));
    w.gm().ItemList.emplace_back(once);
    Engine::Handle<Engine::GameObject> handle = drop;
    once->CheckGetArea(drop->transform().position());
    EXPECT_EQ(w.Collected(2), 1);
    size_t before = w.gm().ItemList.size();
    w.front->Step(1.0 / 60);  // freed at the end of this frame
    EXPECT_FALSE(handle);
    w.front->Step(1.0 / 60);
    EXPECT_EQ(w.gm().ItemList.size(), before - 1);
}
