#pragma once
// The start of a PNG file: its signature and IHDR chunk, which say its size and pixel format.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace ContentTests {

struct PngHeader {
    bool signature = false;
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0;  // colour type 6: RGBA
};

inline PngHeader ReadPngHeader(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char b[29] = {};
    in.read(reinterpret_cast<char*>(b), sizeof b);
    PngHeader h;
    if (in.gcount() != sizeof b) return h;
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    h.signature = std::equal(sig, sig + 8, b) && std::string(reinterpret_cast<char*>(b + 12), 4) == "IHDR";
    auto be32 = [&](int at) {
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
    };
    h.width = be32(16);
    h.height = be32(20);
    h.bitDepth = b[24];
    h.colourType = b[25];
    return h;
}

}  // namespace ContentTests
