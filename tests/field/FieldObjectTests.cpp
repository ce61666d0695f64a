// Field objects: touches, plays spaced by the rest time, the items they drop and carry.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "field/FieldObject.h"
#include "tests/field/FieldWorld.h"

using namespace FieldTests;
using Velbrook::FieldObject;

namespace {

// One tree with a chosen number of anchors, each paired with a hidden object, and a chosen drop
// list.
struct ObjectWorld : FieldWorld {
    ObjectWorld(int anchors, std::vector<int32_t> drops)
        : FieldWorld([anchors, drops](Engine::Runtime& r) {
              // The tests read an ItemSprite from the dropped objects, so the template registered
              // under the field object's template name must carry one.
              Engine::GameObject* templ = r.resources().CreateTemplate(FieldObject::kItemTemplate, "Item");
              templ->AddComponent<Engine::SpriteRenderer>();
              templ->AddComponent<Velbrook::ItemSprite>();
              Engine::GameObject* o = r.CreateObject("tree");
              auto c = std::make_shared<Engine::AnimatorController>();
              // The parameter starts at 0 and no transition reads it, so AnimState shows what the
              // field object last wrote.
              c->parameters = {{"state", 0}};
              c->layers.push_back(Engine::AnimatorLayer{
                  .name = "Base Layer",
                  .states = {{.name = "Idle", .length = 1, .speed = 1, .loop = true, .events = {}}},
                  .defaultState = "Idle",
                  .transitions = {}});
              o->AddComponent<Engine::Animator>()->controller = c;
              auto* fo = o->AddComponent<FieldObject>();
              fo->recast = 10;
              *fo->dropList = drops;
              for (int i = 0; i < anchors; ++i) {
                  Engine::GameObject* anchor = r.CreateObject("anchor" + std::to_string(i), &o->transform());
                  anchor->transform().localPosition = {1.0f + static_cast<float>(i), 0.4f, 0};
                  Engine::GameObject* shown = r.CreateObject("leaves" + std::to_string(i), &o->transform());
                  shown->SetActive(false);
                  fo->followList.push_back({anchor, shown});
              }
          }) {}
    FieldObject& tree() { return *rt->FindObjectOfType<FieldObject>(); }
    int AnimState() { return tree().animator->GetInteger("state"); }
};

}  // namespace

// The two touches come before any frame, so they leave one play for the step to consume. The touch
// during the rest must leave the count at 0, or the frames after the rest would start another play
// and add more items to the list.
TEST(FieldObjects, ATouchPlaysOnceAndTouchesWhileRestingAreForgotten) {
    ObjectWorld w(2, {1, 2});
    FieldObject& tree = w.tree();
    tree.TouchDown({});
    tree.TouchDown({});
    EXPECT_EQ(tree.playCount, 1) << "set to 1, not increased";
    w.front->Step(1.0 / 60);
    EXPECT_EQ(tree.state, FieldObject::State::Recast);
    EXPECT_EQ(w.AnimState(), 1);
    ASSERT_EQ(tree.followItem.size(), 2u);
    EXPECT_TRUE(tree.followList[0].followAnime->activeSelf());
    size_t listed = w.gm().ItemList.size();
    EXPECT_GE(listed, 2u);
    tree.TouchDown({});
    EXPECT_EQ(tree.playCount, 0);
    w.front->RunFor(10.1, 0.1);
    EXPECT_EQ(tree.state, FieldObject::State::Idle);
    EXPECT_FALSE(tree.followList[0].followAnime->activeSelf());
    w.front->RunFrames(3, 0.1);
    EXPECT_EQ(tree.followItem.size(), 2u) << "no second play was remembered";
    EXPECT_EQ(w.gm().ItemList.size(), listed);
}

TEST(FieldObjects, DroppedItemsFollowTheirAnchorsAndStayUntilTaken) {
    ObjectWorld w(2, {4});
    FieldObject& tree = w.tree();
    // The first of the two plays starts in the next frame; the second has to wait out the 10 s
    // rest.
    tree.SetPlay(2);
    w.front->Step(1.0 / 60);
    auto* first = tree.followItem[0]->GetComponent<Velbrook::ItemSprite>();
    EXPECT_TRUE(first->once);
    EXPECT_EQ(first->itemMasterID, 4);
    tree.followList[0].followObject->transform().SetPosition({2, 3, 2});
    // The item is moved to its anchor during a frame, so the new position can be read only after
    // this step.
    w.front->Step(1.0 / 60);
    EXPECT_EQ(first->transform().position(), (Engine::Vector3{2, 3, 2}));
    // The second play comes a rest time later and does not remove the first play's items.
    Engine::Handle<Engine::GameObject> keep = tree.followItem[1];
    w.front->RunFor(10.2, 0.1);
    EXPECT_EQ(tree.playCount, 0);
    // The slot now holds the second play's item, while the handle still tracks the one from the
    // first play.
    EXPECT_NE(tree.followItem[1].Get(), keep.Get());
    EXPECT_TRUE(keep) << "an untaken item stays in the field";
    // Taken by a tap: destroyed, and skipped from then on.
    Engine::Handle<Engine::GameObject> taken = tree.followItem[0];
    taken->GetComponent<Velbrook::ItemSprite>()->UseItem();
    // The item is freed at the end of the first frame; the second runs the tree with a slot whose
    // item is gone.
    w.front->RunFrames(2, 0.1);
    EXPECT_FALSE(taken);
    EXPECT_EQ(w.Collected(4), 1);
}

// Without anchors the play still starts the rest but creates nothing. With an anchor and no drops,
// an item is created but stays hidden and cannot be taken.
TEST(FieldObjects, EmptyListsPlayWithoutDropsOrDropHiddenItems) {
    {
        ObjectWorld w(0, {1});
        w.tree().SetPlay(1);
        w.front->Step(1.0 / 60);
        EXPECT_EQ(w.tree().state, FieldObject::State::Recast);
        EXPECT_TRUE(w.tree().followItem.empty());
    }
    {
        ObjectWorld w(1, {});
        w.tree().SetPlay(1);
        w.front->Step(1.0 / 60);
        ASSERT_EQ(w.tree().followItem.size(), 1u);
        auto* item = w.tree().followItem[0]->GetComponent<Velbrook::ItemSprite>();
        EXPECT_FALSE(item->IsEnable());
        // The tap lands exactly on the item, so distance cannot be the reason that nothing is
        // collected.
        item->CheckGetArea(item->transform().position());
        EXPECT_EQ(w.CollectedTotal(), 0);
    }
}
