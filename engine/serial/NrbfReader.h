#pragma once
// An MS-NRBF reader: turns a serialised stream into a table of its objects by id, for a typed
// mapping on top to walk. It checks the format, not the meaning: which classes may appear and
// what their members must hold is the mapping's business.
//
// Contract:
// - accepts every record kind an object graph can be written with: class records with and
//   without member types, ClassWithId, strings, BinaryArray (any rank), the single-dimension
//   array records, MemberPrimitiveTyped, MemberReference (also to objects defined later),
//   ObjectNull and both null-run records, and library records anywhere between records;
// - stops at the message-end record and ignores everything after it;
// - refuses, with a message: unknown or misplaced records, lengths or counts beyond the input,
//   duplicate ids, references to ids never defined, unknown class ids or library ids, and
//   records nested deeper than kMaxNesting;
// - memory is linear in the input's length: a run of nulls costs nothing however long it is.
#include <cstdint>
#include <deque>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Result.h"
#include "engine/serial/NrbfFormat.h"

namespace Engine::Nrbf {

// A member value or array element: null, a primitive, or the id of an object (written inline
// or referred to).
struct Value {
    enum class Kind : uint8_t { Null, Primitive, Object };
    Kind kind = Kind::Null;
    PrimitiveType type = PrimitiveType::Invalid;
    int32_t id = 0;     // Object
    uint64_t bits = 0;  // Primitive: the little-endian bits (Char: its UTF-8 bytes; Decimal: 0)

    bool IsNull() const { return kind == Kind::Null; }
    bool Is(PrimitiveType t) const { return kind == Kind::Primitive && type == t; }
    int32_t AsInt32() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
    int64_t AsInt64() const { return static_cast<int64_t>(bits); }
    float AsSingle() const;
    bool AsBoolean() const { return bits != 0; }
};

// The containers of the objects below draw on their Graph's arena: a stream of thousands of
// small objects then costs a few large allocations instead of several small ones per object.
struct ClassObject {
    const ClassLayout* layout;         // owned by the Graph
    std::pmr::vector<Value> members;  // in the layout's order
};

struct StringObject {
    std::pmr::string text;  // UTF-8; invalid bytes in the stream read as U+FFFD
};

struct ArrayObject {
    RecordType record;  // BinaryArray, ArraySinglePrimitive, ArraySingleObject or ArraySingleString
    BinaryArrayType arrayType = BinaryArrayType::Single;
    std::pmr::vector<int32_t> lengths;      // one per dimension
    std::pmr::vector<int32_t> lowerBounds;  // empty unless an *Offset array type
    MemberType elementType;
    int64_t length = 0;  // total number of slots
    // Primitive elements: the raw little-endian bytes, PrimitiveSize(type) each (for Char and
    // Decimal the bytes are checked and dropped).
    std::pmr::vector<uint8_t> primitives;
    // Other elements: the non-null slots only, by ascending index.
    std::pmr::vector<std::pair<int64_t, Value>> elements;

    bool IsPrimitive() const { return elementType.binaryType == BinaryType::Primitive; }
    // The value in a non-primitive slot (null when absent).
    Value At(int64_t index) const;
};

using Object = std::variant<ClassObject, StringObject, ArrayObject>;

// The objects of one stream, each with a dense index (the order of definition) besides its id,
// so that a walk over the graph can keep its own per-object state in plain arrays.
class ObjectTable {
public:
    // `expectedBytes`: roughly what the objects will take, for the arena's first block.
    explicit ObjectTable(size_t expectedBytes = 0);
    ~ObjectTable();
    ObjectTable(ObjectTable&&) noexcept;
    ObjectTable& operator=(ObjectTable&&) noexcept;
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    // Index of the object with `id`, -1 when there is none.
    int32_t IndexOf(int32_t id) const;
    size_t Count() const { return objects.size(); }
    const Object& At(size_t index) const { return *objects[index]; }

    // For the reader. The allocator for the objects' containers.
    std::pmr::polymorphic_allocator<std::byte> Allocator() const { return arena.get(); }
    // Adds an object; false (and nothing added) when `id` is taken.
    bool Add(int32_t id, Object&& object);

private:
    void Grow();
    void Clear();

    // Declared first so that it is destroyed last: the objects' containers give memory back to it.
    std::unique_ptr<std::pmr::monotonic_buffer_resource> arena;
    std::vector<Object*> objects;  // in the arena, by index; destroyed by ~ObjectTable
    // Open addressing, linear probing: slot = index + 1, 0 empty. Capacity a power of two, at
    // most half full, so a probe always meets an empty slot.
    std::vector<int32_t> slotIds;
    std::vector<uint32_t> slotIndex;
};

struct Graph {
    int32_t rootId = 0;
    std::unordered_map<int32_t, std::string> libraries;
    std::deque<ClassLayout> layouts;  // stable addresses for ClassObject::layout
    ObjectTable objects;
    size_t endOffset = 0;  // bytes up to and including the message-end record

    const Object* Find(int32_t id) const {
        int32_t index = objects.IndexOf(id);
        return index < 0 ? nullptr : &objects.At(static_cast<size_t>(index));
    }
};

constexpr int kMaxNesting = 64;

Result<Graph> Read(std::span<const uint8_t> bytes);

}  // namespace Engine::Nrbf
