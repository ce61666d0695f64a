/*
 * Reads the format, and for ReadWav also the samples, of 16-bit PCM WAVE files. Both public
 * functions open the file and pass the stream to ReadHeader, which walks the chunks and stops just
 * behind the head of the data chunk. ReadWav reads on from that position, so nothing may move the
 * stream in between.
 */
#include "engine/audio/WavFile.h"

#include <cstring>
#include <fstream>

namespace Engine {

namespace {

// Puts the bytes together lowest first, whatever the host's byte order: 44 AC 00 00 gives 44100.
// Each byte is widened before its shift, so the top one cannot run into an int's sign bit.
uint32_t U32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Walks the chunks up to "data": the format from "fmt ", the stream left at the first sample.
Result<WavFormat> ReadHeader(std::ifstream& in, const std::string& path, uint32_t& dataBytes) {
    auto bad = [&](const std::string& why) { return Fail("the sound " + path + " " + why); };
    if (!in) return bad("cannot be read");
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return bad("is no RIFF WAVE file");
    WavFormat format;
    int bits = 0;
    bool haveFormat = false;
    for (;;) {
        unsigned char head[8];
        if (!in.read(reinterpret_cast<char*>(head), 8)) return bad("has no data chunk");
        const uint32_t size = U32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            // The fields read below reach up to byte 16, and 64 is the size of the buffer.
            if (size < 16 || size > 64) return bad("has a format chunk of a strange size");
            unsigned char fmt[64];
            if (!in.read(reinterpret_cast<char*>(fmt), size)) return bad("ends in its format chunk");
            const uint16_t tag = U16(fmt);
            format.channels = U16(fmt + 2);
            format.rate = static_cast<int>(U32(fmt + 4));
            bits = U16(fmt + 14);
            if (tag != 1 || bits != 16 || format.channels < 1 || format.rate < 1)
                return bad("is not 16-bit PCM");
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            // The frame count below divides by the channel count, which is known to be at least 1
            // only after the format chunk has passed its checks.
            if (!haveFormat) return bad("has its data before its format");
            dataBytes = size;
            // Two bytes a sample: 402 bytes of stereo give 402 / 4 = 100 frames, and the odd half
            // frame is dropped.
            format.frames = size / (2 * static_cast<uint32_t>(format.channels));
            return format;
        } else {
            // Chunks are padded to an even size.
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
    }
}

}  // namespace

Result<WavFormat> ReadWavFormat(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    uint32_t bytes = 0;
    return ReadHeader(in, path, bytes);
}

Result<WavFile> ReadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    uint32_t bytes = 0;
    auto format = ReadHeader(in, path, bytes);
    if (!format) return Fail(format.error());
    WavFile file;
    file.format = *format;
    const size_t count = static_cast<size_t>(format->frames) * static_cast<size_t>(format->channels);
    std::vector<unsigned char> raw(count * 2);
    if (!in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size())))
        return Fail("the sound " + path + " ends before its data does");
    file.samples.resize(count);
    // The cast brings back the sign: bytes FF FF read as 65535 and become -1.
    for (size_t i = 0; i < count; ++i) file.samples[i] = static_cast<int16_t>(U16(&raw[2 * i]));
    return file;
}

}  // namespace Engine
