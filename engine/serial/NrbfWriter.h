#pragma once
// An MS-NRBF writer that produces exactly the bytes the .NET binary serializer produces for the
// same graph, given that the caller walks the graph the way that serializer does: objects in
// the order first met (a FIFO queue from the root), members in declaration order, every
// reference member and array element looked up in ObjectIds as it is met.
//
// The writer knows records, not graphs: the caller owns the walk and the queue.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/serial/GrowableBuffer.h"
#include "engine/serial/NrbfFormat.h"

namespace Engine::Nrbf {

// Object ids as the .NET serializer hands them out. Every lookup takes the next number from
// one counter, whether or not the object is new, except a lookup of the same object as the
// lookup just before it, which takes none. A new object's id is the number its lookup took.
// NOTE: both quirks show in the stored ids, so the order of lookups is part of the format.
class ObjectIds {
public:
    struct Id {
        int32_t id;
        bool isNew;
    };
    // `facet` tells apart several stored objects that belong to one memory object (a list and
    // its backing array).
    Id Get(const void* object, uint32_t facet = 0);
    // A number for an object that is never looked up again (a library record).
    int32_t Fresh();

private:
    // Open addressing, linear probing; id 0 marks an empty slot (ids start at 1). Capacity a
    // power of two, at most half full.
    struct Slot {
        const void* object = nullptr;
        uint32_t facet = 0;
        int32_t id = 0;
    };
    static size_t Hash(const void* object, uint32_t facet);
    void Grow();

    std::vector<Slot> slots;
    size_t used = 0;
    int32_t counter = 1;
    const void* previousObject = nullptr;
    uint32_t previousFacet = 0;
    int32_t previousId = 0;
    bool hasPrevious = false;
};

class Writer {
public:
    explicit Writer(GrowableBuffer& out) : out(out) {}

    ObjectIds& Ids() { return ids; }

    // Serialisation header: root object id, no header object, format version 1.0.
    void Header(int32_t rootId);
    // The library record of `name`, written and given an id the first time it is asked for.
    int32_t Library(const std::string& name);

    // Starts an object of a class: the full class record the first time a class of that name
    // (and layout) is written, afterwards a ClassWithId record naming the first one. The member
    // values follow, in layout order, through the calls below.
    void ClassObject(int32_t id, const ClassLayout& layout);
    void Int32(int32_t value) { Raw(&value, 4); }
    void Int64(int64_t value) { Raw(&value, 8); }
    void Single(float value) { Raw(&value, 4); }
    void Boolean(bool value) { out.WriteByte(value ? 1 : 0); }
    void Reference(int32_t id);
    void Null();
    void String(int32_t id, std::string_view utf8);

    // A single-dimension array of references, elements written with ArrayReference/ArrayNulls,
    // closed with EndArray. Runs of nulls are written as the .NET serializer writes them.
    void BeginArray(int32_t id, int32_t length, const MemberType& elementType);
    void ArrayReference(int32_t id);
    void ArrayNulls(int64_t count) { pendingNulls += count; }
    void EndArray() { FlushNulls(); }

    // A primitive Int32 array of `length` slots: `values`, then zeros.
    void Int32Array(int32_t id, std::span<const int32_t> values, int32_t length);

    void End();

private:
    void Raw(const void* data, size_t n) { out.Write(data, n); }
    void Text(std::string_view utf8);
    void Type(const MemberType& type);
    void TypeInfo(const MemberType& type);
    void FlushNulls();

    GrowableBuffer& out;
    ObjectIds ids;
    std::unordered_map<std::string, int32_t> libraries;
    struct WrittenClass {
        int32_t objectId;
        const ClassLayout* layout;
    };
    std::unordered_map<std::string, WrittenClass> classes;
    // Layouts already met, by address, with their entry in `classes` (nodes do not move). A hit
    // whose entry still holds the same layout saves hashing the name and comparing the layouts.
    std::vector<std::pair<const ClassLayout*, WrittenClass*>> metLayouts;
    int64_t pendingNulls = 0;
};

}  // namespace Engine::Nrbf
