// Effects, sounds and the edit highlight.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "field/ModelTarget.h"
#include "field/SoundManager.h"
#include "tests/field/FieldWorld.h"

using namespace FieldTests;

TEST(Effects, PlaysLastTheirTimeInRealSecondsAndUnknownNamesPlayNothing) {
    FieldWorld w([](Engine::Runtime& r) { AddEffects(r); });
    auto* effects = Velbrook::EffectManager::Instance();
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(EffectCopies(*w.rt, "grow_effect"), 0) << "templates are hidden at creation";
    Engine::Time::timeScale = 0.25;
    effects->PlayEffect("grow_effect", {3, 0, 4}, 2, true);
    effects->PlayEffect("no_such_effect", {0, 0, 0}, 2, true);
    EXPECT_EQ(EffectCopies(*w.rt, "grow_effect"), 1);
    w.front->RunFor(1.9, 0.1);
    EXPECT_EQ(EffectCopies(*w.rt, "grow_effect"), 1);
    w.front->RunFor(0.2, 0.1);
    EXPECT_EQ(EffectCopies(*w.rt, "grow_effect"), 0);
    Engine::Time::timeScale = 1;
}

TEST(Sounds, NumberedEffectsPlayOnceAndOverlap) {
    FieldWorld w([](Engine::Runtime& r) {
        Engine::GameObject* o = r.CreateObject("Sound");
        auto* sounds = o->AddComponent<Velbrook::SoundManager>();
        sounds->seSource = o->AddComponent<Engine::AudioSource>();
        for (int i = 0; i < 5; ++i) {
            auto clip = std::make_shared<Engine::AudioClip>();
            clip->name = "se" + std::to_string(i);
            sounds->seList.push_back(clip);
        }
    });
    auto* sounds = Velbrook::SoundManager::Instance();
    sounds->PlaySE(4);
    sounds->PlaySE(4);
    sounds->PlaySE(5);
    sounds->PlaySE(-1);
    const auto& played = Engine::AudioSystem::Get().History();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].clip, "se4");
    EXPECT_EQ(sounds->seSource->voiceCount(), 2);
    // A tap that takes an item plays number 4.
    PlaceArea(*w.rt, "area", {0, 0, 0}, 5, 1, {2}, 5);
    auto* item = PlaceItem(*w.rt, "i", {0, 0, 0});
    item->SetOnceData(std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{2}));
    item->UseItem();
    EXPECT_EQ(played.size(), 3u);
}

TEST(Highlight, TheMarkerFollowsTheTargetOnTheGround) {
    FieldWorld w([](Engine::Runtime& r) {
        Engine::GameObject* marker = r.CreateObject("marker");
        auto* target = r.CreateObject("ModelTarget")->AddComponent<Velbrook::ModelTarget>();
        target->effect = marker;
        buildingGameManager->targetModelManager = target;
    });
    Velbrook::GameManager& gm = w.gm();
    Engine::GameObject* marker = w.rt->Find("marker");
    Engine::GameObject* thing = w.rt->CreateObject("thing");
    thing->transform().SetPosition({4, 3, -2});
    gm.TargetModel(thing);
    w.front->Step(1.0 / 60);
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_EQ(marker->transform().position(), (Engine::Vector3{4, 0.2f, -2}));
    thing->transform().SetPosition({5, 3, -2});
    w.front->Step(1.0 / 60);
    EXPECT_FLOAT_EQ(marker->transform().position().x, 5);
    gm.TargetModel(nullptr);
    EXPECT_FALSE(marker->activeSelf());
}
