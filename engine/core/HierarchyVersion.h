#pragma once
// A count of the changes to the shape of the object trees, over every runtime: an object made or
// freed, a parent or sibling order set, an active flag changed, a component added or destroyed,
// a scene shown or unloaded. What is found by walking the trees (the canvas above a widget, the
// groups and masks above it, the graphics a frame draws) stays true while the count is the same,
// so such look-ups may be kept until it moves. Values (a colour, a rectangle, `enabled`) are not
// counted: keep pointers, read the values each time.
#include <atomic>
#include <cstdint>

namespace Engine {

class HierarchyVersion {
public:
    static uint64_t Current() { return value.load(std::memory_order_relaxed); }
    static void Changed() { value.fetch_add(1, std::memory_order_relaxed); }

private:
    static inline std::atomic<uint64_t> value{1};
};

}  // namespace Engine

namespace Engine {

// A component's look-up of other components (its canvas, the rectangle above it), kept while
// the hierarchy stays the same. A copy starts empty: a copied component sits on another object.
// T is small and default-constructible (a pointer, a short vector of pointers).
template <class T>
class KeptLookup {
public:
    KeptLookup() = default;
    KeptLookup(const KeptLookup&) {}
    KeptLookup& operator=(const KeptLookup&) {
        version = 0;
        return *this;
    }

    // `find()` when the hierarchy changed since the last one, else what it answered then.
    // NOTE: `find` must not change the hierarchy itself.
    template <class F>
    const T& Get(F&& find) const {
        const uint64_t now = HierarchyVersion::Current();
        if (version != now) {
            value = find();
            version = now;
        }
        return value;
    }

private:
    mutable uint64_t version = 0;  // 0: never looked up (the count starts at 1)
    mutable T value{};
};

}  // namespace Engine
