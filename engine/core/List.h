#pragma once
// A growable list with the platform list's observable storage rules: a capacity that grows
// 0 -> 4 -> doubling on Add, and a change counter bumped by every change. The saved record
// stores both (capacity as the length of the backing array, the counter as is), so a record
// read and written again is stored exactly as before.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Engine {

template <class T>
class List {
public:
    List() = default;
    explicit List(int32_t initialCapacity) : capacity(std::max(0, initialCapacity)) { items.reserve(capacity); }

    int32_t Count() const { return static_cast<int32_t>(items.size()); }
    int32_t Capacity() const { return capacity; }
    int32_t Version() const { return version; }

    void Add(T value) {
        if (Count() == capacity) Grow(Count() + 1);
        items.push_back(std::move(value));
        ++version;
    }
    void Insert(int32_t index, T value) {
        if (index < 0 || index > Count()) throw std::out_of_range("List::Insert index out of range");
        if (Count() == capacity) Grow(Count() + 1);
        items.insert(items.begin() + index, std::move(value));
        ++version;
    }
    void RemoveAt(int32_t index) {
        if (index < 0 || index >= Count()) throw std::out_of_range("List::RemoveAt index out of range");
        items.erase(items.begin() + index);
        ++version;
    }
    // Removes the first element equal to value; true when one was removed.
    bool Remove(const T& value) {
        auto it = std::find(items.begin(), items.end(), value);
        if (it == items.end()) return false;
        items.erase(it);
        ++version;
        return true;
    }
    void Clear() {
        items.clear();
        ++version;
    }

    T& operator[](int32_t index) { return items.at(static_cast<size_t>(index)); }
    const T& operator[](int32_t index) const { return items.at(static_cast<size_t>(index)); }

    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

    // For readers of stored lists: rebuilds a list exactly as it was stored.
    static List FromStored(std::vector<T> elements, int32_t storedCapacity, int32_t storedVersion) {
        List list;
        list.capacity = std::max<int32_t>(storedCapacity, static_cast<int32_t>(elements.size()));
        list.items = std::move(elements);
        list.version = storedVersion;
        return list;
    }

private:
    void Grow(int32_t needed) {
        int32_t next = capacity == 0 ? 4 : capacity * 2;
        capacity = std::max(next, needed);
    }

    std::vector<T> items;
    int32_t capacity = 0;
    int32_t version = 0;
};

}  // namespace Engine
