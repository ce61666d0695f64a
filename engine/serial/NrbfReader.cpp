/*
 * Parses a .NET binary serialisation stream into a Graph of objects, class layouts and libraries.
 * Read() runs a one-use Parser, which walks the bytes with a single cursor and recurses wherever
 * an object is defined inside another. Finished objects go into an ObjectTable, a hash index over
 * objects placed in one arena, and values refer to them by id. References may point forwards, so
 * they are checked only after the last record. Any malformed input throws Malformed, which Read()
 * turns into an error value.
 */
#include "engine/serial/NrbfReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace Engine::Nrbf {

// Reinterprets the low 32 bits as a float without converting the number: bits 0x3f800000 give
// 1.0f.
float Value::AsSingle() const {
    uint32_t raw = static_cast<uint32_t>(bits);
    float f;
    std::memcpy(&f, &raw, 4);
    return f;
}

// Binary search works because ReferenceElements() appends in ascending index order. Null elements
// are not stored, so a missing index, like one out of range, yields the null Value.
Value ArrayObject::At(int64_t index) const {
    auto it = std::lower_bound(elements.begin(), elements.end(), index,
                               [](const std::pair<int64_t, Value>& e, int64_t i) { return e.first < i; });
    if (it == elements.end() || it->first != index) return {};
    return it->second;
}

// The size is only a hint for the arena's first block; it grows past that when needed. The arena
// sits behind a unique_ptr so that its address, which the objects' containers hold, stays the same
// when the table moves.
ObjectTable::ObjectTable(size_t expectedBytes)
    : arena(std::make_unique<std::pmr::monotonic_buffer_resource>(std::max<size_t>(expectedBytes, 1024))) {}

ObjectTable::~ObjectTable() { Clear(); }

// The source is left with empty lists, so its destructor has nothing to destroy. It has no arena
// any more and must be assigned to before it can take objects again.
ObjectTable::ObjectTable(ObjectTable&& other) noexcept
    : arena(std::move(other.arena)),
      objects(std::exchange(other.objects, {})),
      slotIds(std::exchange(other.slotIds, {})),
      slotIndex(std::exchange(other.slotIndex, {})) {}

ObjectTable& ObjectTable::operator=(ObjectTable&& other) noexcept {
    if (this != &other) {
        // The old objects live in the old arena, so they must be destroyed before the next line
        // frees it.
        Clear();
        arena = std::move(other.arena);
        objects = std::exchange(other.objects, {});
        slotIds = std::exchange(other.slotIds, {});
        slotIndex = std::exchange(other.slotIndex, {});
    }
    return *this;
}

// Leaves the slot arrays alone: the destructor drops them, and the move assignment replaces them
// straight afterwards.
void ObjectTable::Clear() {
    // The memory goes back with the arena; the destructors still run for what lives outside it
    // (class names longer than the short-string buffer).
    for (Object* o : objects) std::destroy_at(o);
    objects.clear();
}

namespace {
// An odd multiplier maps the low bits one to one, so consecutive ids land in different slots until
// the table's size is reached: with 64 slots, id 1 goes to slot 49 and id 2 to slot 34.
uint32_t HashId(int32_t id) { return static_cast<uint32_t>(id) * 0x9e3779b1u; }
}  // namespace

// Returns the object's position in `objects`, or -1. The search steps from slot to slot until it
// meets the id or a free slot; it ends because Add() keeps at least half the slots free.
int32_t ObjectTable::IndexOf(int32_t id) const {
    if (slotIds.empty()) return -1;
    size_t mask = slotIds.size() - 1;
    for (size_t s = HashId(id) & mask;; s = (s + 1) & mask) {
        // Slots store the position plus one, so that 0 can mean free and every id value stays
        // usable as a key.
        if (slotIndex[s] == 0) return -1;
        if (slotIds[s] == id) return static_cast<int32_t>(slotIndex[s] - 1);
    }
}

void ObjectTable::Grow() {
    // The capacity stays a power of two (64, 128, 256), which lets `capacity - 1` serve as the bit
    // mask.
    size_t capacity = slotIds.empty() ? 64 : slotIds.size() * 2;
    std::vector<int32_t> ids(capacity);
    std::vector<uint32_t> index(capacity, 0);
    size_t mask = capacity - 1;
    for (size_t i = 0; i < slotIds.size(); ++i) {
        if (slotIndex[i] == 0) continue;
        // The mask has changed, so each id must be placed anew. Only slots move; the objects keep
        // their addresses and positions.
        size_t s = HashId(slotIds[i]) & mask;
        while (index[s] != 0) s = (s + 1) & mask;
        ids[s] = slotIds[i];
        index[s] = slotIndex[i];
    }
    slotIds = std::move(ids);
    slotIndex = std::move(index);
}

bool ObjectTable::Add(int32_t id, Object&& object) {
    // Grows before the table would be more than half full: with 64 slots the 32nd object still
    // fits, and the 33rd (66 > 64) doubles them to 128. An empty table gets its first slots here
    // too.
    if ((objects.size() + 1) * 2 > slotIds.size()) Grow();
    size_t mask = slotIds.size() - 1;
    size_t s = HashId(id) & mask;
    // Stops at the free slot where the id belongs. A duplicate id returns false and leaves the
    // stored object untouched.
    for (; slotIndex[s] != 0; s = (s + 1) & mask)
        if (slotIds[s] == id) return false;
    // The containers inside move with their allocator, so nothing is copied.
    void* place = arena->allocate(sizeof(Object), alignof(Object));
    objects.push_back(new (place) Object(std::move(object)));
    slotIds[s] = id;
    // The size after the push is the new position plus one, the form IndexOf() expects.
    slotIndex[s] = static_cast<uint32_t>(objects.size());
    return true;
}

namespace {

// Thrown inside the parser only; Read() turns it into an error value.
struct Malformed {
    std::string message;
};

[[noreturn]] void Refuse(std::string message) { throw Malformed{std::move(message)}; }

// Length of the well-formed UTF-8 sequence at p[0] (of at most n bytes), 0 when there is
// none. `got` receives how many continuation bytes matched before the sequence broke off.
size_t Utf8SequenceAt(const uint8_t* p, size_t n, size_t& got) {
    got = 0;
    uint8_t b = p[0];
    if (b < 0x80) return 1;
    size_t need = 0;
    // Bounds for the second byte only; later ones may be anything from 0x80 to 0xbf. The tighter
    // limits below exclude overlong forms (after 0xe0 and 0xf0), surrogates (after 0xed) and code
    // points above U+10FFFF (after 0xf4).
    uint8_t lo = 0x80, hi = 0xbf;
    if (b >= 0xc2 && b <= 0xdf) need = 1;
    else if (b == 0xe0) need = 2, lo = 0xa0;
    else if (b >= 0xe1 && b <= 0xec) need = 2;
    else if (b == 0xed) need = 2, hi = 0x9f;
    else if (b >= 0xee && b <= 0xef) need = 2;
    else if (b == 0xf0) need = 3, lo = 0x90;
    else if (b >= 0xf1 && b <= 0xf3) need = 3;
    else if (b == 0xf4) need = 3, hi = 0x8f;
    // Stray continuation bytes, 0xc0, 0xc1 and everything from 0xf5 up cannot start a sequence.
    if (need == 0) return 0;
    // Also stops at the end of the input, so a sequence cut short counts as broken, with `got`
    // telling how much of it was there.
    while (got < need && 1 + got < n) {
        uint8_t c = p[1 + got];
        if (c < (got == 0 ? lo : 0x80) || c > (got == 0 ? hi : 0xbf)) break;
        ++got;
    }
    return got == need ? need + 1 : 0;
}

// Appends `n` bytes of stored text, each invalid UTF-8 sequence replaced by U+FFFD (one per
// maximal ill-formed subpart, the Unicode-recommended practice). Well-formed runs are copied
// whole: stored text nearly always is well-formed.
template <class S>
void AppendUtf8(S& out, const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        size_t run = i, got = 0;
        while (run < n) {
            if (n - run >= 8) {
                uint64_t eight;
                std::memcpy(&eight, p + run, 8);
                // No high bit set means eight ASCII bytes, which can be passed over at once. The
                // test gives the same answer in either byte order.
                if (!(eight & 0x8080808080808080ull)) {
                    run += 8;
                    continue;
                }
            }
            size_t len = Utf8SequenceAt(p + run, n - run, got);
            if (len == 0) break;
            run += len;
        }
        out.append(reinterpret_cast<const char*>(p + i), run - i);
        if (run == n) break;
        out.append("\xef\xbf\xbd");
        // Skips the lead byte and the continuation bytes that did match. For e2 82 41, `got` is 1,
        // so two bytes become one U+FFFD and the 41 is read next as a letter.
        i = run + 1 + got;
    }
}

// Rejects 4, which has no type, and Null and String, which have no bytes of their own here. Every
// accepted type therefore consumes at least one byte in Primitive(), which keeps loops over a
// stored count bounded by the input.
bool ValidPrimitive(uint8_t t) { return t >= 1 && t <= 16 && t != 4; }

// A recursive-descent reader for one stream. `pos` never passes `size`, because reads go through
// Need() or an equivalent length check first. Run() moves the graph out, so a Parser serves once.
class Parser {
public:
    Parser(std::span<const uint8_t> bytes) : data(bytes.data()), size(bytes.size()) {
        // The objects of a save take about twice its length.
        graph.objects = ObjectTable(2 * size);
        // Must come after the assignment above, which replaces the table's arena. The pointer
        // stays good when the graph is moved out.
        alloc = graph.objects.Allocator().resource();
    }

    Graph Run() {
        if (size == 0) Refuse("empty stream");
        if (U8() != static_cast<uint8_t>(RecordType::SerializedStreamHeader)) Refuse("stream does not start with a serialisation header");
        graph.rootId = I32();
        I32();  // header object id: no headers are read
        int32_t major = I32(), minor = I32();
        if (major != 1 || minor != 0) Refuse("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        for (;;) {
            uint8_t t = U8();
            if (t == static_cast<uint8_t>(RecordType::MessageEnd)) break;
            TopRecord(t);
        }
        // The first byte after the end record; whatever follows is left unread for the caller to
        // judge.
        graph.endOffset = pos;
        // An object may be referenced before it is defined, or from inside itself, so this check
        // has to wait until every record is in.
        for (int32_t id : references)
            if (graph.objects.IndexOf(id) < 0) Refuse("reference to object " + std::to_string(id) + ", which is never defined");
        if (graph.objects.IndexOf(graph.rootId) < 0) Refuse("root object " + std::to_string(graph.rootId) + " is not in the stream");
        return std::move(graph);
    }

private:
    void Need(size_t n) {
        // Compares with the remaining bytes instead of adding to `pos`, so a huge `n` cannot wrap
        // round. It relies on pos <= size.
        if (n > size - pos) Refuse("stream ends early at byte " + std::to_string(pos));
    }
    size_t Remaining() const { return size - pos; }
    uint8_t U8() {
        Need(1);
        return data[pos++];
    }
    int32_t I32() {
        Need(4);
        uint32_t v;
        // Copied rather than read through a cast pointer, since `pos` need not be aligned.
        std::memcpy(&v, data + pos, 4);
        pos += 4;
        return static_cast<int32_t>(v);
    }
    int32_t Count(const char* what) {
        // With negatives refused, callers can convert the count to size_t without it turning into
        // a huge number.
        int32_t n = I32();
        if (n < 0) Refuse(std::string("negative ") + what);
        return n;
    }
    int32_t ObjectId() {
        int32_t id = I32();
        // Zero is refused and negative ids pass. The same check reads library ids, which leaves 0
        // free to mark a system class.
        if (id == 0) Refuse("object id 0");
        return id;
    }
    // The length prefix of a text, checked against the input.
    uint32_t TextLength() {
        // Seven bits per byte, lowest first, with the high bit meaning that more follow: ac 02
        // gives 0x2c + (2 << 7) = 300.
        uint32_t n = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t b = U8();
            // The fifth byte may hold only three bits and no continuation bit, so the loop ends
            // here at the latest and the length is at most 2^31 - 1.
            if (shift == 28 && b > 0x07) Refuse("string length out of range");
            n |= static_cast<uint32_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) break;
        }
        // Checked before the caller reserves memory, so a false length cannot ask for more than
        // the stream holds.
        Need(n);
        return n;
    }
    template <class S>
    void TextInto(S& out) {
        uint32_t n = TextLength();
        out.reserve(n);
        AppendUtf8(out, data + pos, n);
        pos += n;
    }
    std::string Text() {
        std::string out;
        TextInto(out);
        return out;
    }
    // TextLength() moves `pos` past the prefix itself. The right-hand side of a compound
    // assignment is evaluated first, so the skip starts from there.
    void SkipText() { pos += TextLength(); }

    // Between objects only libraries and object definitions may stand; nulls, references and typed
    // primitives need a member or element to belong to, and ValueRecord() reads them there.
    void TopRecord(uint8_t t) {
        switch (static_cast<RecordType>(t)) {
            case RecordType::BinaryLibrary: Library(); return;
            default:
                if (!DefinesObject(static_cast<RecordType>(t)))
                    Refuse("unexpected record type " + std::to_string(t) + " at byte " + std::to_string(pos - 1));
                DefineObject(static_cast<RecordType>(t));
        }
    }

    // The records that define an object (a class instance, a string or an array) where they stand.
    static bool DefinesObject(RecordType t) {
        switch (t) {
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::BinaryObjectString:
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: return true;
            default: return false;
        }
    }

    void Library() {
        int32_t id = ObjectId();
        std::string name = Text();
        if (!graph.libraries.emplace(id, std::move(name)).second) Refuse("library id " + std::to_string(id) + " defined twice");
    }

    // A library record has to come before the first class that names it, as this looks only at
    // those read so far.
    void CheckLibrary(int32_t id) {
        if (!graph.libraries.count(id)) Refuse("unknown library id " + std::to_string(id));
    }

    // Reads what follows a type kind: a primitive code, a class name, or a class name and library.
    // The other kinds have nothing further in the stream, so the cursor stays put.
    MemberType TypeInfo(BinaryType bt) {
        MemberType type;
        type.binaryType = bt;
        switch (bt) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: {
                uint8_t p = U8();
                if (!ValidPrimitive(p)) Refuse("bad primitive type " + std::to_string(p));
                type.primitive = static_cast<PrimitiveType>(p);
                break;
            }
            case BinaryType::SystemClass: type.className = Text(); break;
            case BinaryType::Class:
                type.className = Text();
                type.libraryId = I32();
                CheckLibrary(type.libraryId);
                break;
            case BinaryType::String:
            case BinaryType::Object:
            case BinaryType::ObjectArray:
            case BinaryType::StringArray: break;
            default: Refuse("bad member type kind " + std::to_string(static_cast<int>(bt)));
        }
        return type;
    }

    BinaryType TypeKind() {
        uint8_t b = U8();
        if (b > 7) Refuse("bad member type kind " + std::to_string(b));
        return static_cast<BinaryType>(b);
    }

    Value Primitive(PrimitiveType type) {
        Value v;
        v.kind = Value::Kind::Primitive;
        v.type = type;
        // A Decimal is stored as text. It is stepped over, and the value carries its type with
        // `bits` left at 0.
        if (type == PrimitiveType::Decimal) {
            SkipText();
            return v;
        }
        if (type == PrimitiveType::Char) {
            uint8_t lead = U8();
            int extra = lead < 0x80 ? 0 : lead >= 0xc0 && lead < 0xe0 ? 1 : lead >= 0xe0 && lead < 0xf0 ? 2 : lead >= 0xf0 && lead < 0xf8 ? 3 : -1;
            if (extra < 0) Refuse("bad Char value");
            Need(static_cast<size_t>(extra));
            // A Char keeps its UTF-8 bytes as stored, first byte lowest, not the decoded code
            // point: c3 a9 becomes 0xa9c3.
            v.bits = lead;
            for (int i = 0; i < extra; ++i) v.bits |= static_cast<uint64_t>(data[pos++]) << (8 * (i + 1));
            return v;
        }
        int n = PrimitiveSize(type);
        Need(static_cast<size_t>(n));
        // Assembles little-endian bytes into the low end of `bits`, without sign extension: an
        // Int16 of -1 becomes 0xffff, so a reader must narrow it to the right type.
        for (int i = 0; i < n; ++i) v.bits |= static_cast<uint64_t>(data[pos + i]) << (8 * i);
        pos += static_cast<size_t>(n);
        return v;
    }

    void PrimitiveElements(ArrayObject& array, PrimitiveType type, int64_t count) {
        int n = PrimitiveSize(type);
        if (n > 0) {
            // Dividing avoids an overflow in count * n, and the check precedes the allocation.
            // With 10 bytes left, 10 / 4 = 2, so three Int32 elements are refused.
            if (static_cast<uint64_t>(count) > Remaining() / static_cast<uint64_t>(n)) Refuse("array longer than the stream");
            array.primitives.assign(data + pos, data + pos + count * n);
            pos += static_cast<size_t>(count * n);
            return;
        }
        for (int64_t i = 0; i < count; ++i) Primitive(type);  // Char and Decimal: checked, not kept
    }

    // A value in member or element position. `nullRun` receives the length of a null run
    // (element positions only), 0 otherwise.
    Value ValueRecord(bool element, int64_t& nullRun) {
        nullRun = 0;
        for (;;) {
            size_t at = pos;
            uint8_t t = U8();
            switch (static_cast<RecordType>(t)) {
                // A library may be announced just before the value that needs it, so it is
                // registered and the loop reads on to the value itself.
                case RecordType::BinaryLibrary: Library(); continue;
                case RecordType::ObjectNull: return {};
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    // A member is a single slot, so only array elements can take a run of nulls.
                    if (!element) Refuse("null run outside an array at byte " + std::to_string(at));
                    // The short form stores its length in one byte, the other in four. Zero and
                    // negative lengths are refused below, so a caller can take nullRun > 0 to mean
                    // a run.
                    nullRun = t == static_cast<uint8_t>(RecordType::ObjectNullMultiple256) ? U8() : I32();
                    if (nullRun <= 0) Refuse("empty null run at byte " + std::to_string(at));
                    return {};
                }
                case RecordType::MemberReference: {
                    Value v;
                    v.kind = Value::Kind::Object;
                    v.id = ObjectId();
                    // Remembered for the check at the end of Run(), since the target may not be
                    // defined yet.
                    references.push_back(v.id);
                    return v;
                }
                case RecordType::MemberPrimitiveTyped: {
                    uint8_t p = U8();
                    if (!ValidPrimitive(p)) Refuse("bad primitive type " + std::to_string(p));
                    return Primitive(static_cast<PrimitiveType>(p));
                }
                default: {
                    if (!DefinesObject(static_cast<RecordType>(t)))
                        Refuse("unexpected record type " + std::to_string(t) + " at byte " + std::to_string(at));
                    Value v;
                    v.kind = Value::Kind::Object;
                    // An object defined in place goes into the table like any other, and the value
                    // holds only its id, just as a reference would.
                    v.id = DefineObject(static_cast<RecordType>(t));
                    return v;
                }
            }
        }
    }

    void ReferenceElements(ArrayObject& array, int64_t count) {
        // Walks positions, not records: with 5 elements, a run of 3 met at i = 1 moves on to i =
        // 4. A run may not reach past `count`.
        for (int64_t i = 0; i < count;) {
            int64_t run;
            Value v = ValueRecord(true, run);
            if (run > 0) {
                if (run > count - i) Refuse("null run past the end of an array");
                i += run;
                continue;
            }
            // Leaving nulls out keeps a mostly empty array small; At() supplies them again. The
            // rising `i` gives the order that its search needs.
            if (!v.IsNull()) array.elements.emplace_back(i, v);
            ++i;
        }
    }

    ArrayObject NewArray(RecordType t) {
        // Each container starts on the graph's arena, so moving the array into the table hands
        // over its storage instead of copying it.
        return ArrayObject{t, BinaryArrayType::Single, std::pmr::vector<int32_t>(alloc), std::pmr::vector<int32_t>(alloc), {}, 0,
                           std::pmr::vector<uint8_t>(alloc), std::pmr::vector<std::pair<int64_t, Value>>(alloc)};
    }

    void Define(int32_t id, Object object) {
        // Called once an object's contents are read, so nested objects enter the table before the
        // one that holds them.
        if (!graph.objects.Add(id, std::move(object))) Refuse("object id " + std::to_string(id) + " defined twice");
    }

    int32_t DefineObject(RecordType t) {
        // Counts the DefineObject() calls in progress. Members and elements recurse into it
        // through ValueRecord(), so without the limit the depth of the input would decide how much
        // call stack is used. The destructor counts down on every way out.
        struct Nest {
            int& depth;
            Nest(int& d) : depth(d) {
                if (++depth > kMaxNesting) Refuse("records nested too deeply");
            }
            ~Nest() { --depth; }
        } nest(depth);
        switch (t) {
            case RecordType::BinaryObjectString: {
                int32_t id = ObjectId();
                StringObject object{std::pmr::string(alloc)};
                TextInto(object.text);
                Define(id, std::move(object));
                return id;
            }
            case RecordType::ClassWithId: {
                int32_t id = ObjectId();
                // Names the object whose full class record introduced the layout. That record must
                // come earlier, and the id of another ClassWithId object does not serve.
                int32_t metadata = I32();
                auto it = classById.find(metadata);
                if (it == classById.end()) Refuse("ClassWithId names unknown class id " + std::to_string(metadata));
                ClassObject object{it->second, std::pmr::vector<Value>(alloc)};
                Members(object);
                Define(id, std::move(object));
                return id;
            }
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes: {
                bool typed = t == RecordType::SystemClassWithMembersAndTypes || t == RecordType::ClassWithMembersAndTypes;
                bool system = t == RecordType::SystemClassWithMembers || t == RecordType::SystemClassWithMembersAndTypes;
                int32_t id = ObjectId();
                ClassLayout layout;
                layout.hasTypes = typed;
                layout.name = Text();
                int32_t count = Count("member count");
                // Each name takes at least its one length byte, so a larger count cannot be
                // genuine. This also bounds the reserve below.
                if (static_cast<size_t>(count) > Remaining()) Refuse("member count beyond the stream");
                layout.memberNames.reserve(static_cast<size_t>(count));
                for (int32_t i = 0; i < count; ++i) layout.memberNames.push_back(Text());
                if (typed) {
                    Need(static_cast<size_t>(count));
                    // The stream lists the kinds of all members first and only then their details,
                    // hence two passes.
                    std::vector<BinaryType> kinds;
                    kinds.reserve(static_cast<size_t>(count));
                    for (int32_t i = 0; i < count; ++i) kinds.push_back(TypeKind());
                    layout.memberTypes.reserve(static_cast<size_t>(count));
                    for (BinaryType k : kinds) layout.memberTypes.push_back(TypeInfo(k));
                }
                if (!system) {
                    // A library id of 0 fails the check, as Library() never registers one, so
                    // IsSystem() holds only for the system records.
                    layout.libraryId = I32();
                    CheckLibrary(layout.libraryId);
                }
                // Catches a repeated class id before the layout is stored; a clash with a string
                // or an array shows up later in Define().
                if (classById.count(id)) Refuse("object id " + std::to_string(id) + " defined twice");
                graph.layouts.push_back(std::move(layout));
                // classById and every instance of the class keep this pointer, so `layouts` must
                // not relocate its elements as it grows.
                const ClassLayout* stored = &graph.layouts.back();
                // Registered before the members are read, because they may contain further
                // instances of the same class, as in a linked list whose next node is written in
                // place.
                classById.emplace(id, stored);
                ClassObject object{stored, std::pmr::vector<Value>(alloc)};
                Members(object);
                Define(id, std::move(object));
                return id;
            }
            case RecordType::BinaryArray: {
                int32_t id = ObjectId();
                ArrayObject array = NewArray(t);
                uint8_t kind = U8();
                if (kind > 5) Refuse("bad array kind " + std::to_string(kind));
                array.arrayType = static_cast<BinaryArrayType>(kind);
                int32_t rank = I32();
                bool single = array.arrayType == BinaryArrayType::Single || array.arrayType == BinaryArrayType::SingleOffset ||
                              array.arrayType == BinaryArrayType::Jagged || array.arrayType == BinaryArrayType::JaggedOffset;
                if (rank < 1 || rank > 32 || (single && rank != 1)) Refuse("bad array rank " + std::to_string(rank));
                int64_t total = 1;
                for (int32_t i = 0; i < rank; ++i) {
                    int32_t n = Count("array length");
                    array.lengths.push_back(n);
                    // Both factors are at most INT32_MAX, so the product fits in 64 bits before
                    // the limit is tested. Lengths 3 and 4 give 12 elements.
                    total *= n;
                    if (total > INT32_MAX) Refuse("array larger than the format allows");
                }
                bool offset = array.arrayType == BinaryArrayType::SingleOffset || array.arrayType == BinaryArrayType::JaggedOffset ||
                              array.arrayType == BinaryArrayType::RectangularOffset;
                // Lower bounds are kept as information only: elements are numbered from 0 in
                // stored order, whatever the rank or bounds.
                if (offset)
                    for (int32_t i = 0; i < rank; ++i) array.lowerBounds.push_back(I32());
                array.elementType = TypeInfo(TypeKind());
                array.length = total;
                if (array.IsPrimitive()) PrimitiveElements(array, array.elementType.primitive, total);
                else ReferenceElements(array, total);
                Define(id, std::move(array));
                return id;
            }
            case RecordType::ArraySinglePrimitive: {
                int32_t id = ObjectId();
                ArrayObject array = NewArray(t);
                int32_t n = Count("array length");
                uint8_t p = U8();
                if (!ValidPrimitive(p)) Refuse("bad primitive type " + std::to_string(p));
                // The record gives just the primitive code; the element type is filled in so that
                // this array reads like a BinaryArray of primitives.
                array.elementType = MemberType::Of(static_cast<PrimitiveType>(p));
                array.lengths = {n};
                array.length = n;
                PrimitiveElements(array, array.elementType.primitive, n);
                Define(id, std::move(array));
                return id;
            }
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                int32_t id = ObjectId();
                ArrayObject array = NewArray(t);
                int32_t n = Count("array length");
                // These records carry no element type, so it follows from the record kind.
                array.elementType.binaryType = t == RecordType::ArraySingleObject ? BinaryType::Object : BinaryType::String;
                array.lengths = {n};
                array.length = n;
                ReferenceElements(array, n);
                Define(id, std::move(array));
                return id;
            }
            default: Refuse("unexpected record type " + std::to_string(static_cast<int>(t)));
        }
    }

    void Members(ClassObject& object) {
        const ClassLayout& layout = *object.layout;
        size_t count = layout.memberNames.size();
        // An instance can name a layout far longer than the rest of the stream. Each member takes
        // at least one byte, so the remaining length is a sufficient bound.
        object.members.reserve(std::min(count, Remaining()));
        for (size_t i = 0; i < count; ++i) {
            // A member declared primitive stands as bare bytes. Every other one, and each member
            // of a class written without types, starts with a record type byte.
            if (layout.hasTypes && layout.memberTypes[i].binaryType == BinaryType::Primitive) {
                object.members.push_back(Primitive(layout.memberTypes[i].primitive));
            } else {
                int64_t run;
                // `run` goes unused: ValueRecord() refuses null runs in member position.
                object.members.push_back(ValueRecord(false, run));
            }
        }
    }

    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    int depth = 0;
    Graph graph;
    std::pmr::memory_resource* alloc = nullptr;  // the graph's arena
    // Keyed by the id of the object whose record introduced the layout, for ClassWithId to look
    // up.
    std::unordered_map<int32_t, const ClassLayout*> classById;
    // Every id referenced so far, repeats included.
    std::vector<int32_t> references;
};

}  // namespace

// Gives the whole graph or an error message, never a partial graph: when parsing fails, the Parser
// and the objects read so far are destroyed as the exception leaves it.
Result<Graph> Read(std::span<const uint8_t> bytes) {
    try {
        return Parser(bytes).Run();
    } catch (const Malformed& e) {
        return Fail(e.message);
    }
}

}  // namespace Engine::Nrbf
