/*
 * Hands out object ids and finds live objects by them through one table of slots shared by the
 * whole program. Constructing an object takes an id and binds it; destroying it raises the slot's
 * generation and puts the index on the free list. The two scope types swap thread-local pointers
 * that TakeId and HandleRemap::Map read, and restore the previous ones on exit, so scopes must end
 * in reverse order of their start.
 */
#include "engine/core/Object.h"

#include <cassert>
#include <utility>

namespace Engine {
namespace {

struct Slot {
    Object* object = nullptr;
    // Starts at 1, so an id with the default generation 0 matches no slot.
    uint32_t generation = 1;
    bool reserved = false;
};

// Slot 0 is never used so that a zero id means "none". One thread: no locking.
std::vector<Slot>& Slots() {
    static std::vector<Slot> slots(1);
    return slots;
}
std::vector<uint32_t>& FreeList() {
    static std::vector<uint32_t> free;
    return free;
}

thread_local const std::vector<std::pair<ObjectId, ObjectId>>* remapTable = nullptr;
// Ids handed out in order to the objects that Instantiate copies, so that the remap table can
// be written before the copies exist.
thread_local const std::vector<ObjectId>* reservedIds = nullptr;
thread_local size_t reservedNext = 0;

// Reserved ids go first; once they run out, further objects get ordinary new ids.
ObjectId TakeId() {
    if (reservedIds && reservedNext < reservedIds->size()) return (*reservedIds)[reservedNext++];
    return ObjectRegistry::Allocate();
}

}  // namespace

ObjectId ObjectRegistry::Allocate() {
    auto& slots = Slots();
    auto& free = FreeList();
    uint32_t index;
    // The last freed index is reused first. If slot 3 was released at generation 1, the new id is
    // {3, 2}, and an old {3, 1} still finds nothing.
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].reserved = true;
    return {index, slots[index].generation};
}

void ObjectRegistry::Bind(ObjectId id, Object* object) {
    auto& slots = Slots();
    assert(id.index < slots.size() && slots[id.index].generation == id.generation);
    slots[id.index].object = object;
}

void ObjectRegistry::Release(ObjectId id) {
    auto& slots = Slots();
    // A stale or repeated release stops here; otherwise the index would enter the free list twice
    // and two objects would share a slot.
    if (!id || id.index >= slots.size() || slots[id.index].generation != id.generation) return;
    Slot& s = slots[id.index];
    s.object = nullptr;
    s.reserved = false;
    ++s.generation;
    FreeList().push_back(id.index);
}

Object* ObjectRegistry::Find(ObjectId id) {
    auto& slots = Slots();
    if (!id || id.index >= slots.size()) return nullptr;
    const Slot& s = slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

// Binding happens in the base constructor, so Find can return the object before its derived parts
// are built.
Object::Object() : id(TakeId()) { ObjectRegistry::Bind(id, this); }
// Only a fresh identity is made: neither the id nor the destroying flag is taken from the source.
Object::Object(const Object&) : Object() {}
Object::~Object() { ObjectRegistry::Release(id); }

ObjectId HandleRemap::Map(ObjectId id) {
    if (!remapTable) return id;
    // Ids missing from the table pass through unchanged, so references to objects outside the
    // copied set keep their target.
    for (const auto& [from, to] : *remapTable)
        if (from == id) return to;
    return id;
}

// Only the pointer is kept, so the table must outlive the scope. Passing null switches remapping
// off until the scope ends.
HandleRemap::Scope::Scope(const std::vector<std::pair<ObjectId, ObjectId>>* table) : previous(remapTable) {
    remapTable = table;
}
HandleRemap::Scope::~Scope() { remapTable = previous; }

ReservedIdScope::ReservedIdScope(const std::vector<ObjectId>* ids) : previous(reservedIds), previousNext(reservedNext) {
    reservedIds = ids;
    reservedNext = 0;
}
ReservedIdScope::~ReservedIdScope() {
    // Ids nobody took go back to the registry.
    if (reservedIds)
        for (size_t i = reservedNext; i < reservedIds->size(); ++i) ObjectRegistry::Release((*reservedIds)[i]);
    reservedIds = previous;
    reservedNext = previousNext;
}

}  // namespace Engine
