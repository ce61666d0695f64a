#pragma once
// Sums and products of stored numbers, kept in range. A save can hold any 32-bit value (a damaged
// or crafted one as readily as a played one), and signed overflow is undefined behaviour, so the
// rules never add or multiply stored numbers in their own type: they widen, then saturate at the
// bounds of the type the result is kept in.
#include <cstdint>
#include <limits>

namespace Velbrook {

constexpr int32_t SaturateToInt32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

constexpr int32_t AddSaturated(int32_t a, int32_t b) { return SaturateToInt32(int64_t{a} + b); }
constexpr int32_t MulSaturated(int32_t a, int32_t b) { return SaturateToInt32(int64_t{a} * b); }

constexpr int64_t AddSaturated(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

}  // namespace Velbrook
