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

// Guards against music that stops after one turn, a plain clip that never ends, a restart the
// mixer cannot tell from the running voice, and voices that run on while the game is paused in
// the background (the mixer holds them, so the record must too).
TEST(AudioSource, TheOwnClipLoopsOrEndsAndHoldsStillWhileThePauseLasts) {
    struct Case {
        bool loop;
        bool playingAfterThreeLengths;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.loop ? "looping" : "once");
        Runtime rt{Services{}};
        auto* src = rt.CreateObject("Music")->AddComponent<AudioSource>();
        src->clip = std::make_shared<AudioClip>(AudioClip{"bgm", 1.0f, ""});
        src->loop = c.loop;
        src->Play();
        const uint64_t first = src->playId();
        EXPECT_NE(first, 0u);
        rt.Frame(0.6);
        rt.SetPaused(true);
        rt.Frame(5);  // a long time in the background
        EXPECT_TRUE(src->clipPlaying()) << "a paused voice does not run out";
        rt.SetPaused(false);
        rt.Frame(0.3);
        EXPECT_TRUE(src->clipPlaying()) << "0.9 s of a 1 s clip have played";
        rt.Frame(0.5);
        rt.Frame(1.0);
        rt.Frame(1.0);
        EXPECT_EQ(src->clipPlaying(), c.playingAfterThreeLengths);

        src->Play();
        EXPECT_GT(src->playId(), first) << "each start has its own id";
        const auto& h = AudioSystem::Get().History();
        ASSERT_EQ(h.size(), 2u);
        EXPECT_FALSE(h[0].oneShot);
        EXPECT_EQ(h[0].loop, c.loop);
        src->Stop();
        EXPECT_FALSE(src->clipPlaying());
    }
}
