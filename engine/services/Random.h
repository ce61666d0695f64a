#pragma once
// Uniform random integers and version-4 UUIDs, seedable so that headless runs repeat exactly.
#include <cstdint>
#include <random>
#include <string>

namespace Engine {

class Random {
public:
    explicit Random(uint64_t seed = std::random_device{}()) : engine(seed) {}
    void Seed(uint64_t seed) { engine.seed(seed); }
    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int32_t Range(int32_t minInclusive, int32_t maxExclusive);
    // Uniform in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    uint64_t NextU64() { return engine(); }

private:
    std::mt19937_64 engine;
};

class Uuids {
public:
    virtual ~Uuids() = default;
    // Lower-case, hyphenated, version 4, variant 10xx.
    virtual std::string NewUuid() = 0;
};

// From the operating system's generator.
class SystemUuids final : public Uuids {
public:
    std::string NewUuid() override;
};

// From a seeded generator, for repeatable runs.
class SeededUuids final : public Uuids {
public:
    explicit SeededUuids(uint64_t seed) : random(seed) {}
    std::string NewUuid() override;

private:
    Random random;
};

std::string FormatUuid(const unsigned char bytes[16]);

}  // namespace Engine
