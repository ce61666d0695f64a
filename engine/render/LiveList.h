#pragma once
// The live components of one kind that a module keeps track of (cameras, colliders, agents...),
// in the order they registered. Entries are weak handles, so a component freed without
// unregistering (for example when its runtime ends) is simply skipped.
#include <algorithm>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

template <class T>
class LiveList {
public:
    void Add(T* item) {
        if (item && std::find(entries.begin(), entries.end(), Handle<T>(item)) == entries.end())
            entries.emplace_back(item);
    }
    void Remove(const T* item) {
        std::erase_if(entries, [item](const Handle<T>& h) { return !h || h.Get() == item; });
    }
    // A snapshot: callers may add or remove entries while they walk it.
    std::vector<T*> Items() {
        std::erase_if(entries, [](const Handle<T>& h) { return !h; });
        std::vector<T*> out;
        out.reserve(entries.size());
        for (const Handle<T>& h : entries) out.push_back(h.Get());
        return out;
    }

private:
    std::vector<Handle<T>> entries;
};

}  // namespace Engine
