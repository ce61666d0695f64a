#pragma once
// A growable byte buffer with the platform memory stream's growth rule, because the saved
// record's plaintext is the buffer's whole backing array (zero fill included), so its length
// is part of the stored format.
//
// Rule: starts with no room; when a write does not fit, the capacity becomes the largest of
// the length needed, 256 and twice the old capacity. Each Write() is one stream write: split
// writes exactly as the platform serialiser splits them, or a large write lands differently.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Engine {

class GrowableBuffer {
public:
    void Write(const void* data, size_t count) {
        if (count == 0) return;
        Reserve(length + count);
        std::memcpy(bytes.data() + length, data, count);
        length += count;
    }
    void WriteByte(uint8_t value) {
        Reserve(length + 1);
        bytes[length++] = value;
    }

    size_t Length() const { return length; }
    size_t Capacity() const { return bytes.size(); }
    const uint8_t* Data() const { return bytes.data(); }

    // The whole backing array: the written bytes followed by zeros up to the capacity.
    std::vector<uint8_t> TakeWhole() {
        length = 0;
        return std::move(bytes);
    }

private:
    void Reserve(size_t needed) {
        if (needed <= bytes.size()) return;
        size_t next = needed;
        if (next < 256) next = 256;
        if (next < bytes.size() * 2) next = bytes.size() * 2;
        bytes.resize(next);  // value-initialised: the zero fill
    }

    std::vector<uint8_t> bytes;  // size() is the capacity
    size_t length = 0;
};

}  // namespace Engine
