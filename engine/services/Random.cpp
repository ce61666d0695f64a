/*
 * Draws numbers from one seeded engine and lays out UUIDs as text. Each draw advances the engine,
 * so repeating a run needs the same calls in the same order.
 */
#include "engine/services/Random.h"

#include <uuid/uuid.h>

#include <cstdio>

namespace Engine {

int32_t Random::Range(int32_t minInclusive, int32_t maxExclusive) {
    // An empty range draws nothing and leaves the engine where it was.
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, hence the -1: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int64_t> d(minInclusive, static_cast<int64_t>(maxExclusive) - 1);
    return static_cast<int32_t>(d(engine));
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<double> d(minInclusive, maxInclusive);
    return static_cast<float>(d(engine));
}

std::string FormatUuid(const unsigned char b[16]) {
    char s[37];
    std::snprintf(s, sizeof s, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2],
                  b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return s;
}

std::string SystemUuids::NewUuid() {
    uuid_t u;
    uuid_generate_random(u);
    return FormatUuid(u);
}

std::string SeededUuids::NewUuid() {
    unsigned char b[16];
    uint64_t hi = random.NextU64(), lo = random.NextU64();
    for (int i = 0; i < 8; ++i) {
        // Highest byte first, by shifts, so byte order in memory does not matter.
        b[i] = static_cast<unsigned char>(hi >> (56 - 8 * i));
        b[8 + i] = static_cast<unsigned char>(lo >> (56 - 8 * i));
    }
    // Version and variant bits replace random ones: 0xff becomes 0x4f here and 0xbf in byte 8.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    return FormatUuid(b);
}

}  // namespace Engine
