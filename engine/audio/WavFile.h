#pragma once
// The RIFF WAVE files the game's sounds come in: 16-bit integer PCM, any rate and channel count.
// The headless build reads a clip's length from the header; tests read the samples.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace Engine {

struct WavFormat {
    int channels = 0;
    int rate = 0;        // frames a second
    int64_t frames = 0;  // samples a channel

    double seconds() const { return rate > 0 ? static_cast<double>(frames) / rate : 0; }
};

struct WavFile {
    WavFormat format;
    std::vector<int16_t> samples;  // interleaved, frames × channels
};

// Fails naming the file for one that cannot be read, is not RIFF WAVE, or holds anything but
// 16-bit PCM.
Result<WavFormat> ReadWavFormat(const std::string& path);
Result<WavFile> ReadWav(const std::string& path);

}  // namespace Engine
