// The sound files the game scene names, as the generator leaves them: the effects short, mono,
// 44.1 kHz, at their quiet peak level and silent at both ends; the music a seamless loop of half
// a minute to a minute. Guards against a recipe that clips, clicks at its start or end, comes
// out at another level than the rest, or a loop whose end does not lead into its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/SoundContent.h"
#include "engine/audio/WavFile.h"

namespace {

std::string SoundPath(const std::string& clip) { return std::string(VELBROOK_CONTENT_DIR) + "/Sounds/" + clip + ".wav"; }

double PeakDb(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t v : samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return 20 * std::log10(std::max(peak, 1) / 32767.0);
}

}  // namespace

TEST(SoundFiles, EveryEffectIsShortMonoAtItsQuietLevelAndSilentAtBothEnds) {
    ASSERT_EQ(Velbrook::Content::EffectClipNames().size(), 9u) << "one per number of SoundManager";
    for (const std::string& clip : Velbrook::Content::EffectClipNames()) {
        SCOPED_TRACE(clip);
        auto wav = Engine::ReadWav(SoundPath(clip));
        ASSERT_TRUE(wav) << wav.error();
        EXPECT_EQ(wav->format.channels, 1);
        EXPECT_EQ(wav->format.rate, 44100);
        EXPECT_GE(wav->format.seconds(), 0.08);
        EXPECT_LE(wav->format.seconds(), 2.0) << "an effect, not a tune";
        const double peak = PeakDb(wav->samples);
        EXPECT_GE(peak, -18.05);
        EXPECT_LE(peak, -13.95);
        EXPECT_LE(std::abs(wav->samples.front()), 8) << "starts from silence";
        EXPECT_LE(std::abs(wav->samples.back()), 8) << "fades to silence";
    }
}

TEST(SoundFiles, TheMusicIsAQuietLoopWhoseEndLeadsIntoItsStart) {
    auto wav = Engine::ReadWav(SoundPath(Velbrook::Content::kMusicClip));
    ASSERT_TRUE(wav) << wav.error();
    const Engine::WavFormat& f = wav->format;
    EXPECT_LE(f.channels, 2);
    EXPECT_GE(f.rate, 22050);
    EXPECT_GE(f.seconds(), 30.0);
    EXPECT_LE(f.seconds(), 60.0);
    const double peak = PeakDb(wav->samples);
    EXPECT_GE(peak, -18.05);
    EXPECT_LE(peak, -13.95);
    // The curvature (second difference) of each channel where the end joins the start, against
    // its spread inside the loop: a tail cut off at the end, or a start that does not carry on
    // what the end rings, bends the wave there as sharply as the busiest 1 % of the music.
    const int channels = f.channels;
    const int64_t n = f.frames;
    for (int ch = 0; ch < channels; ++ch) {
        auto at = [&](int64_t i) { return static_cast<double>(wav->samples[static_cast<size_t>(((i % n + n) % n) * channels + ch)]); };
        auto bend = [&](int64_t i) { return std::abs(at(i + 1) - 2 * at(i) + at(i - 1)); };
        std::vector<double> inside;
        for (int64_t i = 1; i + 1 < n; ++i) inside.push_back(bend(i));
        std::nth_element(inside.begin(), inside.begin() + static_cast<std::ptrdiff_t>(inside.size() * 99 / 100), inside.end());
        const double busy = inside[inside.size() * 99 / 100];
        EXPECT_LE(std::max(bend(n - 1), bend(0)), busy) << "channel " << ch;
    }
}
