// The desktop front end's mixer on SDL's dummy audio driver: a looping clip resampled without a
// seam, and the reserved channels following the sources' own clips (volume, mute, pause, stop,
// restart, destruction) while one-shots stay off them.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/front/sdl/SoundPlayer.h"

using namespace Engine;

namespace {

// One channel of 16-bit samples of a cosine with `periods` whole periods in `frames`: a perfect
// loop that turns at its peak, where silence beyond the ends would pull hardest.
std::vector<int16_t> LoopedSine(int frames, int periods, double amplitude) {
    std::vector<int16_t> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(amplitude * std::cos(2 * M_PI * periods * i / frames)));
    return out;
}

// The largest step between neighbouring frames of channel `ch`, inside the loop and across its seam.
struct Steps {
    int inside = 0, seam = 0;
};
Steps StepsOf(const std::vector<int16_t>& interleaved, int channels, int ch) {
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    auto at = [&](size_t f) { return static_cast<int>(interleaved[f * static_cast<size_t>(channels) + static_cast<size_t>(ch)]); };
    Steps s;
    for (size_t f = 1; f < frames; ++f) s.inside = std::max(s.inside, std::abs(at(f) - at(f - 1)));
    s.seam = std::abs(at(0) - at(frames - 1));
    return s;
}

std::string WriteWav(const std::vector<int16_t>& samples, int rate) {
    static int n = 0;
    const auto path = std::filesystem::temp_directory_path() / ("velbrook-mix-" + std::to_string(getpid()) + "-" + std::to_string(n++) + ".wav");
    std::string b = "RIFF";
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b += static_cast<char>(v >> (8 * i) & 0xff);
    };
    put(36 + static_cast<uint32_t>(samples.size() * 2), 4);
    b += "WAVEfmt ";
    put(16, 4), put(1, 2), put(1, 2), put(static_cast<uint32_t>(rate), 4), put(static_cast<uint32_t>(rate * 2), 4), put(2, 2), put(16, 2);
    b += "data";
    put(static_cast<uint32_t>(samples.size() * 2), 4);
    for (int16_t v : samples) put(static_cast<uint16_t>(v), 2);
    std::ofstream(path, std::ios::binary) << b;
    return path.string();
}

struct Audio {
    Audio() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    ~Audio() {
        if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool started = false;
};

}  // namespace

// Guards against the click a plain conversion leaves at the loop's turn (the resampler pads the
// clip's ends with silence) and against a loop cut a few frames short or long.
TEST(SoundPlayer, ALoopIsResampledAsACircle) {
    const int frames = 22050, periods = 441;
    const std::vector<int16_t> in = LoopedSine(frames, periods, 12000);
    SDL_AudioSpec from{};
    from.freq = 22050;
    from.format = AUDIO_S16SYS;
    from.channels = 1;
    struct Case {
        int rate, channels;
    };
    for (const Case c : {Case{44100, 2}, Case{48000, 2}, Case{44100, 1}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        auto out = ConvertLoop(from, reinterpret_cast<const uint8_t*>(in.data()), static_cast<uint32_t>(in.size() * 2), c.rate,
                               AUDIO_S16SYS, c.channels);
        ASSERT_TRUE(out) << out.error();
        std::vector<int16_t> samples(out->size() / 2);
        std::memcpy(samples.data(), out->data(), samples.size() * 2);
        EXPECT_EQ(samples.size(), static_cast<size_t>(c.rate) * static_cast<size_t>(c.channels)) << "one second, as the clip";
        // The cosine's steepest step between neighbours, at the output's rate: a converter's
        // transient at either end, or a seam, steps further.
        const double steepest = 2 * M_PI * periods / c.rate * 12000;
        for (int ch = 0; ch < c.channels; ++ch) {
            const Steps s = StepsOf(samples, c.channels, ch);
            EXPECT_GT(s.inside, steepest * 0.9);
            EXPECT_LE(s.inside, steepest * 1.05 + 2);
            EXPECT_LE(s.seam, steepest * 1.05 + 2);
        }
    }
    // Already in the mixer's format: the samples as they are.
    auto same = ConvertLoop(from, reinterpret_cast<const uint8_t*>(in.data()), static_cast<uint32_t>(in.size() * 2), 22050,
                            AUDIO_S16SYS, 1);
    ASSERT_TRUE(same);
    EXPECT_EQ(*same, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(in.data()),
                                          reinterpret_cast<const uint8_t*>(in.data()) + in.size() * 2));
}

TEST(SoundPlayer, TheReservedChannelsFollowTheSourcesOwnClips) {
    Audio audio;
    ASSERT_TRUE(audio.started) << SDL_GetError();
    Runtime rt{Services{}};
    const std::string loopPath = WriteWav(LoopedSine(2205, 44, 8000), 22050);
    const std::string shortPath = WriteWav(LoopedSine(441, 10, 8000), 22050);
    {
        SoundPlayer player;
        ASSERT_TRUE(player.open());
        GameObject* musicObject = rt.CreateObject("Music");
        auto* music = musicObject->AddComponent<AudioSource>();
        music->clip = std::make_shared<AudioClip>(AudioClip{"bgm", 0.1f, loopPath});
        music->loop = true;
        music->volume = 0.25f;
        auto* effects = rt.CreateObject("Sound")->AddComponent<AudioSource>();
        effects->clip = std::make_shared<AudioClip>(AudioClip{"jingle", 10.0f, shortPath});
        music->Play();
        effects->PlayOneShot(effects->clip);
        rt.Frame(1.0 / 60);
        player.Update();
        auto voices = player.ClipVoices();
        ASSERT_EQ(voices.size(), 1u) << "a one-shot takes no reserved channel";
        EXPECT_EQ(voices[0].clip, "bgm");
        EXPECT_TRUE(voices[0].looping);
        EXPECT_TRUE(voices[0].playing);
        EXPECT_EQ(voices[0].volume, 32);

        struct Step {
            const char* what;
            std::function<void()> act;
            int volume;
            bool paused;
        };
        const Step steps[] = {
            {"louder", [&] { music->volume = 0.5f; }, 64, false},
            {"muted", [&] { music->mute = true; }, 0, false},
            {"paused", [&] { music->mute = false, rt.SetPaused(true); }, 64, true},
            {"resumed", [&] { rt.SetPaused(false); }, 64, false},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            s.act();
            rt.Frame(1.0 / 60);
            player.Update();
            voices = player.ClipVoices();
            ASSERT_EQ(voices.size(), 1u);
            EXPECT_EQ(voices[0].volume, s.volume);
            EXPECT_EQ(voices[0].paused, s.paused);
            EXPECT_TRUE(voices[0].playing) << "0.1 s of loop has turned many times and still plays";
        }

        // A second source's own clip takes a channel of its own, once.
        effects->Play();
        rt.Frame(1.0 / 60);
        player.Update();
        voices = player.ClipVoices();
        ASSERT_EQ(voices.size(), 2u);
        EXPECT_EQ(voices[1].clip, "jingle");
        EXPECT_FALSE(voices[1].looping);

        music->Stop();
        rt.Frame(1.0 / 60);
        player.Update();
        voices = player.ClipVoices();
        ASSERT_EQ(voices.size(), 1u) << "the stopped music is halted";
        EXPECT_EQ(voices[0].clip, "jingle");

        music->Play();
        rt.Destroy(musicObject);
        rt.Frame(1.0 / 60);
        player.Update();
        voices = player.ClipVoices();
        ASSERT_EQ(voices.size(), 1u) << "a destroyed source's clip is halted";
        EXPECT_EQ(voices[0].clip, "jingle");
    }
    std::filesystem::remove(loopPath);
    std::filesystem::remove(shortPath);
}
