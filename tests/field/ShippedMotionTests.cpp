// The motions of the shipped scene "game_01" as a player sees them: a tapped tree sways and comes
// to rest, the lottery machine turns its handle and drops a capsule at each play, the character's
// pose walking, standing and picking up (with its dust and its name over the head), and the
// sparkle where an item is taken, and the bow over a received present.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/ParticleSystem.h"
#include "engine/render/MeshRenderer.h"
#include "field/CapsuleMachine.h"
#include "field/CharacterMotion.h"
#include "field/FieldObject.h"
#include "field/ItemSprite.h"
#include "field/PlayerControl.h"
#include "field/TreeShake.h"
#include "online/PresentManager.h"
#include "online/PresentPosition.h"
#include "tests/game/GameFixture.h"

using namespace GameTests;
using Velbrook::FieldObject;

namespace {

constexpr double kFrame = 1.0 / 60;

// Degrees between a rotation and no turn at all.
float TurnedBy(Engine::Quaternion q) { return Engine::Quaternion::Angle(q, Engine::Quaternion{}); }

float Top(const Engine::GameObject& root) {
    float top = -1e9f;
    for (const Engine::MeshRenderer* r : root.GetComponentsInChildren<Engine::MeshRenderer>(true))
        for (const Engine::Vector3& v : r->mesh->vertices) top = std::max(top, r->transform().TransformPoint(v).y);
    return top;
}

Velbrook::PlayerControl& Player(Game& g) { return *g.rt->FindObjectOfType<Velbrook::PlayerControl>(); }
int PlayerState(Game& g) { return Player(g).animator->GetInteger("state"); }

// Runs frames until `done` holds, at most `seconds` of play; false when it never did.
template <class F>
bool RunUntil(Game& g, double seconds, F done) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
        if (done()) return true;
        g.front->Step(kFrame);
    }
    return done();
}

}  // namespace

// Guards against a tree that stands stiff when tapped, keeps swaying for ever, or drops its things
// at its foot: after a tap the crown leans both ways, widely at first, and stands straight again
// once the shake is over; the dropped items start high in the crown and reach the ground.
TEST(ShippedMotion, ATappedTreeSwaysDropsFromItsCrownAndComesToRest) {
    Game g;
    g.Start();
    FieldObject* tree = g.rt->Find("Tree1")->GetComponent<FieldObject>();
    auto* shake = tree->GetComponent<Velbrook::TreeShake>();
    ASSERT_NE(shake, nullptr);
    ASSERT_TRUE(shake->crown);
    g.front->RunFrames(10, kFrame);
    EXPECT_EQ(shake->Lean(), 0) << "standing still before the tap";

    const float restY = tree->followList[0].followObject->transform().position().y;
    tree->TouchDown({0, 0});
    g.front->RunFrames(3, kFrame);
    ASSERT_FALSE(tree->followItem.empty());
    const float startY = tree->followItem[0]->transform().position().y;
    EXPECT_GT(startY, restY + 1.0f) << "the drop starts in the crown";
    float most = 0, least = 0, late = 0;
    for (int i = 0; i < 90; ++i) {  // the 1.5 s shake
        g.front->Step(kFrame);
        const float lean = shake->Lean();
        EXPECT_GE(TurnedBy(shake->crown->transform().localRotation), std::fabs(lean) - 0.01f) << "frame " << i;
        most = std::max(most, lean);
        least = std::min(least, lean);
        if (i > 75) late = std::max(late, std::fabs(lean));
    }
    EXPECT_GT(most, 4.0f);
    EXPECT_LT(least, -4.0f);
    EXPECT_LT(late, 1.0f) << "dying away by the end";
    g.front->RunFrames(10, kFrame);
    EXPECT_EQ(shake->Lean(), 0);
    EXPECT_LT(TurnedBy(shake->crown->transform().localRotation), 0.01f) << "straight again";
    if (tree->followItem[0]) EXPECT_NEAR(tree->followItem[0]->transform().position().y, restY, 1e-3f) << "on the ground";

    tree->TouchDown({0, 0});  // resting: no shake
    g.front->RunFrames(30, kFrame);
    EXPECT_EQ(shake->Lean(), 0);
}

// Guards against a lottery play that shows nothing of itself: at each play the handle makes its
// turn (partly turned on the way, round again at the end), then a capsule comes out of the chute,
// falls into the tray and stays there until the machine's rest is over; the next play drops one
// again.
TEST(ShippedMotion, EachLotteryPlayTurnsTheHandleAndDropsACapsule) {
    Game g;
    g.Start();
    FieldObject* machine = g.rt->Find("GachaMachine")->GetComponent<FieldObject>();
    auto* motion = machine->GetComponent<Velbrook::CapsuleMachine>();
    ASSERT_NE(motion, nullptr);
    ASSERT_TRUE(motion->handle && motion->capsule);
    g.front->RunFrames(5, kFrame);
    EXPECT_FALSE(motion->capsule->activeSelf()) << "no capsule before a play";
    EXPECT_LT(TurnedBy(motion->handle->transform().localRotation), 0.01f);

    machine->SetPlay(2);
    for (int play = 1; play <= 2; ++play) {
        SCOPED_TRACE("play " + std::to_string(play));
        ASSERT_TRUE(RunUntil(g, 4, [&] { return motion->HandleTurn() > 0; })) << "the play starts";
        g.front->RunFor(Velbrook::CapsuleMachine::kTurnSeconds / 2, kFrame);
        EXPECT_GT(TurnedBy(motion->handle->transform().localRotation), 60.0f) << "turning";
        EXPECT_FALSE(motion->capsule->activeSelf()) << "the capsule waits for the turn";
        g.front->RunFor(Velbrook::CapsuleMachine::kTurnSeconds / 2 + 0.1, kFrame);
        ASSERT_TRUE(motion->capsule->activeSelf());
        const Engine::Vector3 falling = motion->capsule->transform().localPosition;
        g.front->RunFor(1.2, kFrame);
        const Engine::Vector3 landed = motion->capsule->transform().localPosition;
        EXPECT_TRUE(motion->capsule->activeSelf());
        EXPECT_NEAR(motion->HandleTurn(), 360, 0.01f) << "a whole turn";
        EXPECT_LT(TurnedBy(motion->handle->transform().localRotation), 0.1f) << "round to where it started";
        EXPECT_GT(falling.y, landed.y + 0.02f) << "it falls";
        EXPECT_NEAR(landed.x, motion->trayRest.x, 1e-3f);
        EXPECT_NEAR(landed.y, motion->trayRest.y, 1e-3f);
        EXPECT_NEAR(landed.z, motion->trayRest.z, 1e-3f);
        // The rest (3 s from the play's start) ends and takes the capsule away.
        ASSERT_TRUE(RunUntil(g, 2, [&] { return !motion->capsule->activeSelf(); }));
    }
}

// Guards against a character that slides along stiff, stands like a post, or picks without
// bending, and against a name label in its head: walking swings the legs against each other and
// bobs the body at each step, with the footstep dust on; standing keeps the legs still and the
// dust off, with the body breathing gently; the pick-up bends the body down towards the item; the
// model's top stays just under the label's 1.5 m.
TEST(ShippedMotion, TheCharacterWalksStandsAndBendsToPick) {
    Game g;
    g.Start();
    Velbrook::PlayerControl& player = Player(g);
    auto* motion = player.GetComponent<Velbrook::CharacterMotion>();
    ASSERT_NE(motion, nullptr);
    ASSERT_TRUE(player.effect);
    ASSERT_TRUE(motion->body && motion->legLeft && motion->legRight && motion->armLeft && motion->head);
    const float feet = player.transform().position().y;
    const float top = Top(*player.gameObject()) - feet;
    EXPECT_GT(top, 1.2f);
    EXPECT_LT(top, 1.5f) << "the name label stands 1.5 m up";

    struct Sample {
        float legGap = 0, bodyRise = 0, bend = 0;
    };
    auto sample = [&] {
        return Sample{Engine::Quaternion::Angle(motion->legLeft->transform().localRotation,
                                                motion->legRight->transform().localRotation),
                      motion->body->transform().localPosition.y,
                      TurnedBy(motion->body->transform().localRotation)};
    };
    struct Range {
        float legGap = 0, riseLow = 1e9f, riseHigh = -1e9f, bend = 0;
        int frames = 0, dusty = 0;  // frames in the state (after its first two), those with dust on
        void Add(const Sample& s) {
            legGap = std::max(legGap, s.legGap);
            riseLow = std::min(riseLow, s.bodyRise);
            riseHigh = std::max(riseHigh, s.bodyRise);
            bend = std::max(bend, s.bend);
        }
    };
    auto over = [&](double seconds, int wantState) {
        Range r;
        int inState = 0;
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            g.front->Step(kFrame);
            inState = PlayerState(g) == wantState ? inState + 1 : 0;
            if (inState == 0) continue;
            r.Add(sample());
            if (inState <= 2) continue;  // the animator takes the new state a frame later
            ++r.frames;
            if (Player(g).effect->isPlaying()) ++r.dusty;
        }
        return r;
    };

    ASSERT_TRUE(RunUntil(g, 2, [&] { return PlayerState(g) == 1; }));
    const Range walk = over(0.8, 1);
    EXPECT_GT(walk.legGap, 40.0f) << "legs swing against each other";
    EXPECT_GT(walk.riseHigh - walk.riseLow, 0.03f) << "a bob at each step";
    EXPECT_GT(walk.frames, 10);
    EXPECT_EQ(walk.dusty, walk.frames) << "dust while walking";

    ASSERT_TRUE(RunUntil(g, 20, [&] { return PlayerState(g) == 2; })) << "it reaches an item";
    const Range pick = over(0.3, 2);
    EXPECT_GT(pick.bend, 30.0f) << "bending to the item";
    EXPECT_EQ(pick.dusty, 0) << "no dust while picking";

    while (!g.gm().IsBagMax()) g.gm().AddBagWithSave(1);
    ASSERT_TRUE(RunUntil(g, 2, [&] { return PlayerState(g) == 0; }));
    g.front->RunFor(0.2, kFrame);
    const Range idle = over(1.0, 0);
    EXPECT_LT(idle.legGap, 0.5f) << "legs still";
    EXPECT_LT(idle.bend, 0.5f);
    EXPECT_GT(idle.riseHigh - idle.riseLow, 0.005f) << "breathing";
    EXPECT_LT(idle.riseHigh - idle.riseLow, walk.riseHigh - walk.riseLow);
    EXPECT_GT(idle.frames, 0);
    EXPECT_EQ(idle.dusty, 0) << "no dust standing";
}

// Guards against an item taken without a trace: a tap that takes an item leaves a sparkle
// playing where it stood, gone a second later.
TEST(ShippedMotion, ATakenItemSparklesWhereItStood) {
    Game g;
    g.Start();
    Velbrook::ItemSprite* item = nullptr;
    for (const auto& h : g.gm().ItemList)
        if (h && h->IsEnable()) item = h.Get();
    ASSERT_NE(item, nullptr);
    const Engine::Vector3 at = item->transform().position();
    auto sparkles = [&] {
        std::vector<Engine::ParticleSystem*> found;
        for (Engine::ParticleSystem* p : g.rt->FindObjectsOfType<Engine::ParticleSystem>())
            if (p->gameObject()->name.rfind(Velbrook::ItemSprite::kTakenEffect, 0) == 0 &&
                p->gameObject()->activeInHierarchy())
                found.push_back(p);
        return found;
    };
    EXPECT_TRUE(sparkles().empty());
    item->CheckGetArea(at);
    ASSERT_TRUE(item->IsDelay);
    g.front->RunFrames(2, kFrame);
    const auto playing = sparkles();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_TRUE(playing[0]->isPlaying());
    EXPECT_LT((playing[0]->transform().position() - at).magnitude(), 1e-3f);
    const Engine::Handle<Engine::GameObject> sparkle(playing[0]->gameObject());
    g.front->RunFor(1.2, kFrame);
    EXPECT_FALSE(sparkle) << "gone a second later";  // (the character's picks may sparkle meanwhile)
}

// Guards against a received present that sits among the decorations unmarked: while a present
// stands on a marker its bow shows and floats up and down, with a sparkle playing over the mat;
// an empty marker shows neither.
TEST(ShippedMotion, AStandingPresentHasAFloatingBowAndASparkle) {
    Game g;
    g.Start();
    // No backend here: the fetches would find nothing and clear the marker again.
    g.rt->FindObjectOfType<Velbrook::PresentManager>()->enabled = false;
    Engine::GameObject* marker = g.rt->Find("PresentPosition1");
    ASSERT_NE(marker, nullptr);
    Engine::GameObject* bow = marker->transform().Find("Bow")->gameObject();
    Engine::GameObject* glitter = marker->transform().Find("Sparkle")->gameObject();
    EXPECT_FALSE(bow->activeInHierarchy());
    EXPECT_FALSE(glitter->activeInHierarchy());
    marker->GetComponent<Velbrook::PresentPosition>()->ShowLook(true);
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 150; ++i) {
        g.front->Step(kFrame);
        const float y = bow->transform().position().y;
        low = std::min(low, y);
        high = std::max(high, y);
    }
    EXPECT_GT(high - low, 0.1f) << "the bow floats";
    EXPECT_TRUE(glitter->GetComponent<Engine::ParticleSystem>()->isPlaying());
    marker->GetComponent<Velbrook::PresentPosition>()->ShowLook(false);
    EXPECT_FALSE(bow->activeInHierarchy());
}
