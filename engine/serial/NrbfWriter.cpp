/*
 * Turns the caller's walk over a graph into stream records, appending each to the output buffer as
 * soon as it is asked for, so the order of calls is the order of the bytes. ObjectIds numbers the
 * objects, and library records draw on the same counter, so one stray lookup shifts every later
 * id. Class descriptions already written are remembered and later objects of the class point back
 * to them. Nulls in reference arrays are the exception to immediate output: they are only counted
 * until the next element or the end of the array.
 */
#include "engine/serial/NrbfWriter.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace Engine::Nrbf {

// The facet lands in the top five bits, and multiplication carries those only upwards, so in
// tables of up to 2^27 slots all facets of one object start at the same slot. Probing separates
// them, which is why lookups compare the facet too.
size_t ObjectIds::Hash(const void* object, uint32_t facet) {
    uint64_t k = (reinterpret_cast<uintptr_t>(object) ^ (static_cast<uint64_t>(facet) << 59)) * 0x9e3779b97f4a7c15ull;
    return static_cast<size_t>(k >> 32);
}

// Every entry is placed afresh because the mask, and so its home slot, changes with the capacity.
// Keys are already distinct, so finding an empty slot is enough.
void ObjectIds::Grow() {
    std::vector<Slot> old = std::exchange(slots, std::vector<Slot>(slots.empty() ? 256 : slots.size() * 2));
    size_t mask = slots.size() - 1;
    for (const Slot& s : old) {
        if (s.id == 0) continue;
        size_t i = Hash(s.object, s.facet) & mask;
        while (slots[i].id != 0) i = (i + 1) & mask;
        slots[i] = s;
    }
}

// Looking up A, B, A, A, C gives 1, 2, 1, 1, 4: the second A uses up number 3, the third takes
// none.
ObjectIds::Id ObjectIds::Get(const void* object, uint32_t facet) {
    if (hasPrevious && object == previousObject && facet == previousFacet) return {previousId, false};
    int32_t number = counter++;
    // Must come before the mask and probe, as growing moves the slots. It also makes the first
    // allocation, since an empty table fails the test at once.
    if ((used + 1) * 2 > slots.size()) Grow();
    size_t mask = slots.size() - 1;
    size_t i = Hash(object, facet) & mask;
    bool inserted = false;
    for (;; i = (i + 1) & mask) {
        if (slots[i].id == 0) {
            slots[i] = Slot{object, facet, number};
            ++used;
            inserted = true;
            break;
        }
        if (slots[i].object == object && slots[i].facet == facet) break;
    }
    previousObject = object;
    previousFacet = facet;
    previousId = slots[i].id;
    hasPrevious = true;
    return {slots[i].id, inserted};
}

int32_t ObjectIds::Fresh() {
    // Forgetting the previous lookup means that asking again for the same object takes a number,
    // as a library record now lies between.
    hasPrevious = false;
    return counter++;
}

void Writer::Header(int32_t rootId) {
    out.WriteByte(static_cast<uint8_t>(RecordType::SerializedStreamHeader));
    Int32(rootId);
    Int32(-1);
    Int32(1);
    Int32(0);
}

// The record goes out during this call, so the id must be obtained before starting an object whose
// layout carries it.
int32_t Writer::Library(const std::string& name) {
    auto it = libraries.find(name);
    if (it != libraries.end()) return it->second;
    int32_t id = ids.Fresh();
    libraries.emplace(name, id);
    out.WriteByte(static_cast<uint8_t>(RecordType::BinaryLibrary));
    Int32(id);
    Text(name);
    return id;
}

void Writer::ClassObject(int32_t id, const ClassLayout& layout) {
    for (const auto& [met, entry] : metLayouts) {
        // The entry is shared by all layouts of one name, and a later one may have replaced this
        // one, so its current layout is checked as well. Otherwise the object would point to a
        // record with different members.
        if (met == &layout && entry->layout == &layout) {
            out.WriteByte(static_cast<uint8_t>(RecordType::ClassWithId));
            Int32(id);
            Int32(entry->objectId);
            return;
        }
    }
    auto it = classes.find(layout.name);
    if (it != classes.end() && *it->second.layout == layout) {
        out.WriteByte(static_cast<uint8_t>(RecordType::ClassWithId));
        Int32(id);
        Int32(it->second.objectId);
        return;
    }
    // The layout must outlive the writer: callers pass their static class descriptions.
    auto [entry, fresh] = classes.insert_or_assign(layout.name, WrittenClass{id, &layout});
    (void)fresh;
    // A layout written again after being replaced is already listed and must not be added twice.
    // The cap bounds the linear scan; layouts beyond it still go through the map.
    bool known = false;
    for (const auto& m : metLayouts) known = known || m.first == &layout;
    if (!known && metLayouts.size() < 64) metLayouts.emplace_back(&layout, &entry->second);
    RecordType kind = layout.hasTypes
                          ? (layout.IsSystem() ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes)
                          : (layout.IsSystem() ? RecordType::SystemClassWithMembers : RecordType::ClassWithMembers);
    out.WriteByte(static_cast<uint8_t>(kind));
    Int32(id);
    Text(layout.name);
    Int32(static_cast<int32_t>(layout.memberNames.size()));
    for (const auto& name : layout.memberNames) Text(name);
    if (layout.hasTypes) {
        // All the type kinds come first, then the extra details in the same member order, so the
        // two loops can't be merged.
        for (const auto& type : layout.memberTypes) out.WriteByte(static_cast<uint8_t>(type.binaryType));
        for (const auto& type : layout.memberTypes) TypeInfo(type);
    }
    if (!layout.IsSystem()) Int32(layout.libraryId);
}

void Writer::Reference(int32_t id) {
    out.WriteByte(static_cast<uint8_t>(RecordType::MemberReference));
    Int32(id);
}

void Writer::Null() { out.WriteByte(static_cast<uint8_t>(RecordType::ObjectNull)); }

void Writer::String(int32_t id, std::string_view utf8) {
    out.WriteByte(static_cast<uint8_t>(RecordType::BinaryObjectString));
    Int32(id);
    Text(utf8);
}

// Elements must fill exactly `length` slots, nulls included; nothing here counts them.
void Writer::BeginArray(int32_t id, int32_t length, const MemberType& elementType) {
    out.WriteByte(static_cast<uint8_t>(RecordType::BinaryArray));
    Int32(id);
    out.WriteByte(static_cast<uint8_t>(BinaryArrayType::Single));
    Int32(1);
    Int32(length);
    Type(elementType);
    TypeInfo(elementType);
    pendingNulls = 0;
}

void Writer::ArrayReference(int32_t id) {
    // Pending nulls precede this element, so they must be written first to keep its index right.
    FlushNulls();
    Reference(id);
}

// One null takes a plain null record, 2 to 255 a one-byte count, and 256 or more a four-byte
// count.
void Writer::FlushNulls() {
    while (pendingNulls > 0) {
        // A run never exceeds an array's length, which is an Int32.
        auto run = static_cast<int32_t>(std::min<int64_t>(pendingNulls, INT32_MAX));
        if (run == 1) {
            Null();
        } else if (run < 256) {
            out.WriteByte(static_cast<uint8_t>(RecordType::ObjectNullMultiple256));
            out.WriteByte(static_cast<uint8_t>(run));
        } else {
            out.WriteByte(static_cast<uint8_t>(RecordType::ObjectNullMultiple));
            Int32(run);
        }
        pendingNulls -= run;
    }
}

void Writer::Int32Array(int32_t id, std::span<const int32_t> values, int32_t length) {
    // Checked before the first byte, so a refused call leaves the output unchanged.
    if (length < 0 || values.size() > static_cast<size_t>(length)) throw std::invalid_argument("Int32Array: more values than slots");
    out.WriteByte(static_cast<uint8_t>(RecordType::ArraySinglePrimitive));
    Int32(id);
    Int32(length);
    out.WriteByte(static_cast<uint8_t>(PrimitiveType::Int32));
    // The .NET serializer copies primitive arrays out in 4096-byte writes; one write larger than
    // the buffer's room grows it to exactly the length needed, so the split shows in the size.
    constexpr size_t chunkItems = 4096 / 4;
    std::vector<int32_t> chunk;
    size_t total = static_cast<size_t>(length);
    for (size_t offset = 0; offset < total; offset += chunkItems) {
        size_t n = std::min(chunkItems, total - offset);
        // With 1500 values and length 3000, the first 1024 items are written straight from the
        // input, the next piece holds 476 values and 548 zeros, and the last is 952 zeros.
        if (offset + n <= values.size()) {
            Raw(values.data() + offset, n * 4);  // little-endian hosts only, as the format is
        } else {
            chunk.assign(n, 0);
            if (offset < values.size()) std::copy(values.begin() + offset, values.end(), chunk.begin());
            Raw(chunk.data(), n * 4);
        }
    }
}

void Writer::End() { out.WriteByte(static_cast<uint8_t>(RecordType::MessageEnd)); }

// The prefix counts bytes, not characters: 300 is written as 0xAC 0x02, and empty text still gets
// a single zero byte.
void Writer::Text(std::string_view utf8) {
    // Length prefix: 7 bits a byte, low bits first.
    auto n = static_cast<uint32_t>(utf8.size());
    do {
        uint8_t b = n & 0x7f;
        n >>= 7;
        out.WriteByte(n ? (b | 0x80) : b);
    } while (n);
    // The platform writer passes text on in pieces of at most 256 bytes; pieces that small never
    // grow the buffer differently from one write, so only their bound matters.
    for (size_t offset = 0; offset < utf8.size(); offset += 256)
        Raw(utf8.data() + offset, std::min<size_t>(256, utf8.size() - offset));
}

void Writer::Type(const MemberType& type) { out.WriteByte(static_cast<uint8_t>(type.binaryType)); }

// Kinds that need no further detail write nothing.
void Writer::TypeInfo(const MemberType& type) {
    switch (type.binaryType) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: out.WriteByte(static_cast<uint8_t>(type.primitive)); break;
        case BinaryType::SystemClass: Text(type.className); break;
        case BinaryType::Class:
            Text(type.className);
            Int32(type.libraryId);
            break;
        default: break;
    }
}

}  // namespace Engine::Nrbf
