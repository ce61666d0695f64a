// One-shot sounds: repeated effects overlap and every start is recorded for the headless runs.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

using namespace Engine;

TEST(AudioSource, OneShotsOverlapRunInRealTimeAndAreRecorded) {
    Runtime rt{Services{}};
    auto* src = rt.CreateObject("SoundManager")->AddComponent<AudioSource>();
    auto tap = std::make_shared<AudioClip>(AudioClip{"se_tap", 1.0f, ""});
    src->volume = 0.5f;
    src->PlayOneShot(tap);
    rt.Frame(0.5);
    src->PlayOneShot(tap, 0.5f);
    src->PlayOneShot(nullptr);
    EXPECT_EQ(src->voiceCount(), 2) << "the second does not cut the first";
    Time::timeScale = 0;  // sounds ignore the game's time scale
    rt.Frame(0.6);
    EXPECT_EQ(src->voiceCount(), 1);
    rt.Frame(0.5);
    EXPECT_FALSE(src->isPlaying());
    Time::timeScale = 1;

    const auto& h = AudioSystem::Get().History();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].clip, "se_tap");
    EXPECT_EQ(h[0].source, "SoundManager");
    EXPECT_FLOAT_EQ(h[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(h[1].volume, 0.25f);
    EXPECT_TRUE(h[1].oneShot);
    EXPECT_DOUBLE_EQ(h[1].realTime, 0.5);
    EXPECT_EQ(AudioSystem::Get().TakeNew().size(), 2u);
    EXPECT_TRUE(AudioSystem::Get().TakeNew().empty());

    // The source's own clip: Play restarts it, Stop silences everything.
    src->clip = tap;
    src->Play();
    src->PlayOneShot(tap);
    EXPECT_EQ(src->voiceCount(), 2);
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
}
