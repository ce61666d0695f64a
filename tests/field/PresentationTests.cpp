// Effects, sounds and the edit highlight.
#include <gtest/gtest.h>

#include "content/SoundContent.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "field/ModelTarget.h"
#include "field/SoundManager.h"
#include "tests/field/FieldWorld.h"
#include "tests/game/GameFixture.h"

using namespace FieldTests;

TEST(Effects, PlaysLastTheirTimeInRealSecondsAndUnknownNamesPlayNothing) {
    FieldWorld w([](Engine::Runtime& r) { AddEffects(r); });
    auto* effects = Velbrook::EffectManager::Instance();
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(EffectCopies(*w.rt, "grow_effect"), 0) << "templates are hidden at creation";
    // At quarter speed the 2.1 s run below amounts to about 0.5 s of scaled time, so an effect
    // timed by the scaled clock would still be there at the last check.
    Engine::Time::timeScale = 0.25;
    effects->PlayEffect("grow_effect", {3, 0, 4}, 2, true);
    effects->PlayEffect("no_such_effect", {0, 0, 0}, 2, true);
    EXPECT_EQ(EffectCopies(*w.rt, "grow_effect"), 1);
    w.front->RunFor(1.9, 0.1);
    EXPECT_EQ(EffectCopies(*w.rt, "grow_effect"), 1);
    w.front->RunFor(0.2, 0.1);
    EXPECT_EQ(EffectCopies(*w.rt, "grow_effect"), 0);
    // The scale is static and outlives this world, so it is put back for the tests that follow.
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
    // The list has numbers 0 to 4, so 5 is just past the end and -1 just before the start; neither
    // may add to the history.
    sounds->PlaySE(5);
    sounds->PlaySE(-1);
    // Kept as a reference, so the check at the end sees the entry added by the item without
    // fetching the history again.
    const auto& played = Engine::AudioSystem::Get().History();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].clip, "se4");
    EXPECT_EQ(sounds->seSource->voiceCount(), 2);
    // A tap that takes an item plays number 4.
    PlaceArea(*w.rt, "area", {0, 0, 0}, 5, 1, {2}, 5);
    auto* item = PlaceItem(*w.rt, "i", {0, 0, 0});
    // No frame is stepped between creating the item and taking it, so its id is set here directly
    // instead of waiting for the area.
    item->SetOnceData(std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{2}));
    item->UseItem();
    EXPECT_EQ(played.size(), 3u);
}

// Guards against volumes that are not read at start, a stored value out of range played as it
// is, defaults written without a change, a music source that does not loop from the first
// frame, and clips whose lengths are not their files'.
TEST(Sounds, TheShippedSceneReadsTheVolumesAtStartAndLoopsTheMusic) {
    // What is stored before the start, and the two volumes in percent expected after it.
    struct Case {
        const char* what;
        std::function<void(Engine::PreferencesStore&)> store;
        int se, bgm;
    };
    // The defaults are 80 and 50. Numbers out of range are clamped, so -5 gives 0 and 250 gives
    // 100, while text that is no number gives the default.
    const Case cases[] = {
        {"none stored", [](Engine::PreferencesStore&) {}, 80, 50},
        {"stored", [](Engine::PreferencesStore& p) { (void)p.SetInt("SE_VOLUME", 40), (void)p.SetInt("BGM_VOLUME", 30); }, 40, 30},
        {"out of range", [](Engine::PreferencesStore& p) { (void)p.SetInt("SE_VOLUME", -5), (void)p.SetInt("BGM_VOLUME", 250); }, 0, 100},
        {"not a number", [](Engine::PreferencesStore& p) { (void)p.SetString("SE_VOLUME", "loud"); }, 80, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameTests::Game g;
        // Must come before Start, which is when the volumes are read.
        c.store(*g.prefs->inner);
        auto stored = [&g] {
            return std::pair(g.prefs->inner->ReadInt("SE_VOLUME").value(), g.prefs->inner->ReadInt("BGM_VOLUME").value());
        };
        const auto before = stored();
        g.Start();
        auto* sound = Velbrook::SoundManager::Instance();
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->SeVolume(), c.se);
        EXPECT_EQ(sound->BgmVolume(), c.bgm);
        // The source gets the square of the fraction: 80 percent becomes 0.8 × 0.8 = 0.64, and 40
        // percent 0.16.
        EXPECT_FLOAT_EQ(sound->seSource->volume, (c.se / 100.0f) * (c.se / 100.0f));
        ASSERT_TRUE(sound->bgmSource);
        EXPECT_FLOAT_EQ(sound->bgmSource->volume, (c.bgm / 100.0f) * (c.bgm / 100.0f));
        EXPECT_TRUE(sound->bgmSource->clipPlaying());
        EXPECT_TRUE(sound->bgmSource->loop);
        EXPECT_EQ(sound->bgmSource->clip->name, "bgm_field");
        g.front->RunFor(2.0, 0.1);
        EXPECT_TRUE(sound->bgmSource->clipPlaying());
        EXPECT_EQ(stored(), before) << "the start writes no volume";

        // In the out-of-range case the volume in use is 0 while the store still holds -5. Setting
        // 0 is no change, so even that stored value stays as it was.
        sound->SetSeVolume(c.se);
        EXPECT_EQ(stored(), before) << "no change, nothing written";
        // No case starts at 100, so this is a real change, and it is the clamped value that must
        // be stored.
        sound->SetSeVolume(150);
        EXPECT_EQ(sound->SeVolume(), 100);
        EXPECT_EQ(g.prefs->inner->ReadInt("SE_VOLUME").value(), 100);
        sound->SetBgmVolume(-1);
        EXPECT_EQ(sound->bgmSource->volume, 0);
        EXPECT_EQ(g.prefs->inner->ReadInt("BGM_VOLUME").value(), 0);
    }

    GameTests::Game g;
    g.Start();
    const auto& names = Velbrook::Content::EffectClipNames();
    auto* sound = Velbrook::SoundManager::Instance();
    // Stops the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(sound->seList.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(sound->seList[i]->name, names[i]);
        auto format = Engine::ReadWavFormat(sound->seList[i]->path);
        ASSERT_TRUE(format) << format.error();
        EXPECT_FLOAT_EQ(sound->seList[i]->length, static_cast<float>(format->seconds()));
    }
    // These constants are positions in the name list, so reordering the names without them would
    // play the wrong clips.
    EXPECT_EQ(names[Velbrook::SoundManager::kGachaPlay], "gacha_play");
    EXPECT_EQ(names[Velbrook::SoundManager::kBagPick], "bag_pick");
}

// The marker takes x and z from the target but keeps its own height of 0.2, although the target is
// at height 3.
TEST(Highlight, TheMarkerFollowsTheTargetOnTheGround) {
    FieldWorld w([](Engine::Runtime& r) {
        Engine::GameObject* marker = r.CreateObject("marker");
        auto* target = r.CreateObject("ModelTarget")->AddComponent<Velbrook::ModelTarget>();
        target->effect = marker;
        // Wired inside the callback, where the game manager pointer is set.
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
    // Clearing the target hides the marker at once, with no frame in between.
    gm.TargetModel(nullptr);
    EXPECT_FALSE(marker->activeSelf());
}
