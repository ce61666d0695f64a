/*
 * Converts a graph of game records to an MS-NRBF stream and back, driven in both directions by the
 * RecordClass tables. Writing starts at the root and goes through a queue: each record, list and
 * array gets an id when first met, is referred to by that id and is written once when its turn
 * comes. Reading first has the whole stream parsed into an object table, then a typed walk from
 * the root checks each object it reaches and builds the records. A mismatch is thrown as a
 * Refusal, which Deserialize turns into a failed Result.
 */
#include "records/RecordFormat.h"

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>

#include "engine/serial/GrowableBuffer.h"
#include "engine/serial/NrbfReader.h"
#include "engine/serial/NrbfWriter.h"

namespace Velbrook::RecordFormat {

using Engine::Nrbf::ArrayObject;
using Engine::Nrbf::BinaryArrayType;
using Engine::Nrbf::BinaryType;
using Engine::Nrbf::ClassLayout;
using Engine::Nrbf::ClassObject;
using Engine::Nrbf::MemberType;
using Engine::Nrbf::PrimitiveType;
using Engine::Nrbf::RecordType;
using Engine::Nrbf::StringObject;
using Engine::Nrbf::Value;

namespace {

// The list class as the .NET serializer names it: the system library's generic list,
// instantiated on the element type's assembly-qualified name.
constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";
constexpr std::string_view kListSuffix = "]]";
constexpr const char* kInt32Name = "System.Int32";
constexpr const char* kSystemLibrary = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// The reader matches a class record's members to a table's through a fixed-size map.
constexpr size_t kMaxMembers = 10;

constexpr size_t kClasses = std::variant_size_v<AnyRecord>;
template <size_t I>
using ClassAt = typename std::variant_alternative_t<I, AnyRecord>::element_type;

// T's place among the record classes (AnyRecord's order), for per-class arrays.
template <class T, size_t I = 0>
constexpr size_t ClassIndex() {
    if constexpr (std::is_same_v<ClassAt<I>, T>) return I;
    else return ClassIndex<T, I + 1>();
}

// The fields of the .NET generic list. The order is relied on in three places: the types in
// ListLayout, the values put out by Items, and m[0] to m[2] in ListOf.
const std::vector<std::string>& ListMembers() {
    static const std::vector<std::string> names = {"_items", "_size", "_version"};
    return names;
}

// The stored member names of T, in stored order.
template <class T>
const std::vector<std::string>& StoredNames() {
    // Match::at has room for kMaxMembers positions. PlayerData fills all ten, so an eleventh
    // member stops the build here until the constant is raised.
    static_assert(kMemberCount<T> <= kMaxMembers);
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        // PlayerData sets backingFields, so its gachaTime becomes "<gachaTime>k__BackingField",
        // while num of MaterialNumData stays as it is.
        for (std::string_view n : MemberNames<T>())
            out.push_back(RecordClass<T>::backingFields ? "<" + std::string(n) + ">k__BackingField" : std::string(n));
        return out;
    }();
    return names;
}

std::string ListName(const std::string& qualifiedElement) {
    return std::string(kListPrefix) + qualifiedElement + std::string(kListSuffix);
}
std::string Qualified(const char* className) { return std::string(className) + ", " + kLibraryName; }
std::string IntListName() { return ListName(std::string(kInt32Name) + ", " + kSystemLibrary); }

// The stored type of a member of C++ type V, as the .NET serializer declares it.
template <class V>
MemberType StoredType(int32_t library) {
    // The branches must agree with Put and Read, because the stream declares a member by this type
    // and its value follows in that form. A new Stored kind without a branch of its own falls into
    // the last one and is declared as an Int32 list.
    constexpr Stored kind = StoredAs<V>::kind;
    if constexpr (kind == Stored::Int32) return MemberType::Of(PrimitiveType::Int32);
    else if constexpr (kind == Stored::Int64) return MemberType::Of(PrimitiveType::Int64);
    else if constexpr (kind == Stored::Single) return MemberType::Of(PrimitiveType::Single);
    else if constexpr (kind == Stored::Boolean) return MemberType::Of(PrimitiveType::Boolean);
    else if constexpr (kind == Stored::Text) return MemberType::Text();
    else if constexpr (kind == Stored::Row) return MemberType::User(RecordClass<typename StoredAs<V>::Element>::name, library);
    else if constexpr (kind == Stored::RowList) return MemberType::System(ListName(Qualified(RecordClass<typename StoredAs<V>::Element>::name)));
    else return MemberType::System(IntListName());
}

ClassLayout ListLayout(std::string name, MemberType items) {
    ClassLayout layout;
    layout.name = std::move(name);
    layout.memberNames = ListMembers();
    layout.memberTypes = {std::move(items), MemberType::Of(PrimitiveType::Int32), MemberType::Of(PrimitiveType::Int32)};
    return layout;
}

// Every class record a save can hold, with full member types as the .NET serializer writes them.
struct Layouts {
    std::array<ClassLayout, kClasses> records;  // by ClassIndex
    std::array<ClassLayout, kClasses> lists;    // the list of each record class
    std::array<MemberType, kClasses> elements;  // the element type of each such list's array
    ClassLayout intList;

    explicit Layouts(int32_t library) {
        [&]<size_t... I>(std::index_sequence<I...>) { (Add<ClassAt<I>>(library), ...); }(std::make_index_sequence<kClasses>{});
        intList = ListLayout(IntListName(), MemberType::ArrayOf(PrimitiveType::Int32));
    }

    template <class T>
    const ClassLayout& Record() const { return records[ClassIndex<T>()]; }
    template <class T>
    const ClassLayout& List() const { return lists[ClassIndex<T>()]; }
    template <class T>
    const MemberType& Element() const { return elements[ClassIndex<T>()]; }

private:
    template <class T>
    void Add(int32_t library) {
        const char* name = RecordClass<T>::name;
        ClassLayout& layout = records[ClassIndex<T>()];
        layout.name = name;
        layout.libraryId = library;
        layout.memberNames = StoredNames<T>();
        // Types are appended in table order, the order of memberNames above, so name and type pair
        // up by position.
        ForEachMember<T>([&](const auto& m, size_t) {
            layout.memberTypes.push_back(StoredType<typename std::remove_cvref_t<decltype(m)>::Type>(library));
        });
        lists[ClassIndex<T>()] = ListLayout(ListName(Qualified(name)), MemberType::User(std::string(name) + "[]", library));
        elements[ClassIndex<T>()] = MemberType::User(name, library);
    }
};

const Layouts& LayoutsFor(int32_t library) {
    // The library is always the second id handed out (after the root), so one set serves.
    static const Layouts usual(2);
    // Any other id gets its own set per thread, which needs no lock. Walker keeps a pointer to the
    // set, and the entry stays in place because nothing removes it.
    if (library == 2) return usual;
    static thread_local std::unordered_map<int32_t, std::unique_ptr<Layouts>> others;
    auto& slot = others[library];
    if (!slot) slot = std::make_unique<Layouts>(library);
    return *slot;
}

// ---------------------------------------------------------------------------------------------
// Writing: the .NET serializer's walk. Objects are queued when first met and written in queue
// order; every reference member and array element is looked up as it is met.

// Facets of ObjectIds keys: a list's own backing array, and the one empty array that every list
// of capacity 0 with the same element type shares (as the platform list does).
constexpr uint32_t kOwnArray = 1;
constexpr uint32_t kSharedEmptyArray = 2;
template <class E>
char emptyArrayTag = 0;  // one address per element type

// Writes one stream and is then finished, since the ids handed out and the writer's state belong
// to that stream. It works with borrowed pointers, so the graph must stay alive and unchanged
// until Run returns.
class Walker {
public:
    explicit Walker(Engine::GrowableBuffer& out) : w(out) {}

    template <class T>
    void Run(const T& root) {
        // The root asks for its id first: the header needs it, and the library must come second
        // for LayoutsFor to find its usual set.
        int32_t rootId = w.Ids().Get(&root).id;
        w.Header(rootId);
        layouts = &LayoutsFor(w.Library(kLibraryName));
        queue.push_back({&WriteRecord<T>, &root, rootId});
        while (!queue.empty()) {
            // Copied out because pop_front destroys the entry, and writing it may push more work.
            // The loop ends even for a graph with cycles, as an object is queued only when its id
            // is new.
            Pending next = queue.front();
            queue.pop_front();
            next.write(*this, next.object, next.id);
        }
        w.End();
    }

private:
    // Writes one queued object: a record, a list or a list's array.
    using WriteFn = void (*)(Walker&, const void* object, int32_t id);
    // The object pointer has lost its type, so write must be the function for exactly that type;
    // it casts the pointer back unchecked.
    struct Pending {
        WriteFn write;
        const void* object;
        int32_t id;
    };
    template <class T>
    using ListOf = Engine::List<std::shared_ptr<T>>;

    template <class T>
    static void WriteRecord(Walker& self, const void* object, int32_t id) {
        const T& r = *static_cast<const T*>(object);
        self.w.ClassObject(id, self.layouts->Record<T>());
        // Values carry no names; they must follow in the order of the layout just named, and both
        // come from the same table.
        ForEachMember<T>([&](const auto& m, size_t) { self.Put(r.*m.field); });
    }

    template <class V>
    void Put(const V& v) {
        constexpr Stored kind = StoredAs<V>::kind;
        if constexpr (kind == Stored::Int32) w.Int32(v);
        else if constexpr (kind == Stored::Int64) w.Int64(v);
        else if constexpr (kind == Stored::Single) w.Single(v);
        else if constexpr (kind == Stored::Boolean) w.Boolean(v);
        else if constexpr (kind == Stored::Text) Text(v);
        else if constexpr (kind == Stored::Row) Ref(v, &WriteRecord<typename StoredAs<V>::Element>);
        else if constexpr (kind == Stored::RowList) Ref(v, &WriteList<typename StoredAs<V>::Element>);
        else Ref(v, &WriteIntList);
    }

    template <class T>
    void Ref(const std::shared_ptr<T>& p, WriteFn write) {
        if (!p) return w.Null();
        // An object shared by two members gets one id, is queued at the first and written once;
        // both places hold a reference. A new object's reference goes out before the object does.
        auto [id, isNew] = w.Ids().Get(p.get());
        if (isNew) queue.push_back({write, p.get(), id});
        w.Reference(id);
    }

    void Text(const Engine::String& s) {
        if (s.IsNull()) return w.Null();
        // Unlike other objects a text is written on the spot at its first use and referred to
        // afterwards. Sharing goes by identity, so two equal texts held separately are both
        // written in full.
        auto [id, isNew] = w.Ids().Get(s.Identity());
        if (isNew) w.String(id, s.str());
        else w.Reference(id);
    }

    // A list's members: its array (queued), _size and _version.
    template <class E>
    void Items(const Engine::List<E>& list, WriteFn writeArray) {
        // The list's plain address is already the key of the list object, so its array needs a key
        // with another facet. With capacity 0 the key is the element type's tag instead: itemData
        // and bagData of capacity 0 then refer to the same array, while such a materialData gets
        // one of its own.
        auto [id, isNew] = list.Capacity() == 0 ? w.Ids().Get(&emptyArrayTag<E>, kSharedEmptyArray) : w.Ids().Get(&list, kOwnArray);
        if (isNew) queue.push_back({writeArray, &list, id});
        w.Reference(id);
        w.Int32(list.Count());
        w.Int32(list.Version());
    }

    template <class T>
    static void WriteList(Walker& self, const void* object, int32_t id) {
        self.w.ClassObject(id, self.layouts->List<T>());
        self.Items(*static_cast<const ListOf<T>*>(object), &WriteArray<T>);
    }

    static void WriteIntList(Walker& self, const void* object, int32_t id) {
        self.w.ClassObject(id, self.layouts->intList);
        self.Items(*static_cast<const Engine::List<int32_t>*>(object), &WriteIntArray);
    }

    template <class T>
    static void WriteArray(Walker& self, const void* object, int32_t id) {
        const auto& list = *static_cast<const ListOf<T>*>(object);
        auto& w = self.w;
        // The array is as long as the capacity, not the count. A list of 3 in room for 4 gives
        // length 4, three elements and one null at the end.
        w.BeginArray(id, list.Capacity(), self.layouts->Element<T>());
        for (const auto& e : list) {
            if (!e) {
                w.ArrayNulls(1);
                continue;
            }
            // Only a reference goes into the array. A record met here for the first time is
            // written later, behind everything already queued.
            auto [eid, isNew] = w.Ids().Get(e.get());
            if (isNew) self.queue.push_back({&WriteRecord<T>, e.get(), eid});
            w.ArrayReference(eid);
        }
        w.ArrayNulls(static_cast<int64_t>(list.Capacity()) - list.Count());
        w.EndArray();
    }

    static void WriteIntArray(Walker& self, const void* object, int32_t id) {
        const auto& list = *static_cast<const Engine::List<int32_t>*>(object);
        // Covers only the count; the capacity is passed apart as the array's length. The values
        // lie in the array itself, so nothing is queued.
        std::span<const int32_t> values(std::to_address(list.begin()), static_cast<size_t>(list.Count()));
        self.w.Int32Array(id, values, list.Capacity());
    }

    Engine::Nrbf::Writer w;
    const Layouts* layouts = nullptr;
    std::deque<Pending> queue;
};

template <class T>
Serialized SerializeRoot(const T& root) {
    Engine::GrowableBuffer buffer;
    Walker(buffer).Run(root);
    Serialized out;
    // Read before TakeWhole, which hands the buffer's contents over. Save encrypts all of whole
    // and does not look at length.
    out.length = buffer.Length();
    out.whole = buffer.TakeWhole();
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reading: the typed walk over the object table, from the root.

struct Refusal {
    std::string message;
};
// Leaves the walk from any depth. Deserialize catches only Refusal, so other exceptions, such as a
// failed allocation, pass through to its caller.
[[noreturn]] void Refuse(std::string message) { throw Refusal{std::move(message)}; }

// "System.Collections.Generic.List`1[[CampData, Velbrook, ...]]" -> "CampData"; empty when the
// name is not a list's.
std::string_view ListElement(std::string_view name) {
    // The length is tested first, so that the prefix and suffix cannot overlap and the subtraction
    // below cannot wrap round.
    if (name.size() < kListPrefix.size() + kListSuffix.size() || name.substr(0, kListPrefix.size()) != kListPrefix ||
        name.substr(name.size() - kListSuffix.size()) != kListSuffix)
        return {};
    std::string_view inner = name.substr(kListPrefix.size(), name.size() - kListPrefix.size() - kListSuffix.size());
    // Only the part before the first comma counts, so the library's name and version are not
    // compared. For an Int32 list this leaves System.Int32.
    inner = inner.substr(0, inner.find(','));
    while (!inner.empty() && inner.back() == ' ') inner.remove_suffix(1);
    return inner;
}

// Builds records from a parsed graph, loading each object once and keeping the result under the
// object's index. That preserves sharing: two references to one id give the same pointer. It holds
// a reference to the graph, which must outlive it; the records it returns own their data.
class Loader {
public:
    Loader(const Engine::Nrbf::Graph& graph)
        : g(graph),
          budget(2 * static_cast<int64_t>(graph.endOffset) + 4096),
          records(graph.objects.Count()),
          lists(graph.objects.Count()),
          texts(graph.objects.Count()),
          open(graph.objects.Count(), 0) {}

    std::string_view RootClass() const {
        const auto* c = std::get_if<ClassObject>(g.Find(g.rootId));
        if (!c) Refuse("the root is not an object of a class");
        return c->layout->name;
    }

    AnyRecord Root() {
        std::string_view name = RootClass();
        auto root = ForClassNamed(name, [&](auto tag) -> AnyRecord { return Record<typename decltype(tag)::type>(g.rootId); });
        if (!root) Refuse("the root is a " + std::string(name) + ", not a record of the game");
        return std::move(*root);
    }

    template <class T>
    std::shared_ptr<T> Record(int32_t id) {
        int32_t index = g.objects.IndexOf(id);
        const auto* c = index < 0 ? nullptr : std::get_if<ClassObject>(&g.objects.At(static_cast<size_t>(index)));
        const char* name = RecordClass<T>::name;
        if (!c || c->layout->name != name) Refuse("object " + std::to_string(id) + " is not a " + name);
        auto& slot = records[static_cast<size_t>(index)];
        // The name check above makes the cast valid: a slot is filled only with the class its
        // object is named after.
        if (slot) return std::static_pointer_cast<T>(slot);
        // Comes after the slot test, so that a finished object may be met again while one still
        // being loaded is refused.
        Guard guard(*this, id, index);
        const auto m = Members<kMemberCount<T>>(*c, &StoredNames<T>, name);
        auto r = std::make_shared<T>();
        ForEachMember<T>([&](const auto& member, size_t i) { Read(r.get()->*member.field, m[i], member.name); });
        // Stored only when all members are read; earlier, a path back to the object would get it
        // half filled instead of reaching the Guard.
        records[static_cast<size_t>(index)] = r;
        return r;
    }

private:
    // Marks an object as being loaded, so that a path back to it is refused as a cycle.
    struct Guard {
        Loader& l;
        size_t index;
        Guard(Loader& loader, int32_t objectId, int32_t objectIndex) : l(loader), index(static_cast<size_t>(objectIndex)) {
            // A throw here skips the destructor, so the mark set by the outer Guard stays for that
            // one to clear.
            if (l.open[index]) Refuse("object " + std::to_string(objectId) + " refers back to itself");
            l.open[index] = 1;
        }
        ~Guard() { l.open[index] = 0; }
    };

    // The object with `id` and its index (-1 and null when there is none).
    std::pair<int32_t, const Engine::Nrbf::Object*> Lookup(int32_t id) const {
        int32_t index = g.objects.IndexOf(id);
        return {index, index < 0 ? nullptr : &g.objects.At(static_cast<size_t>(index))};
    }

    // The match of a class record's member names to a table's, worked out once per layout:
    // a stream names each class once and then repeats it for every object.
    // The expected names come from a function, so that a hit never touches them.
    using Names = const std::vector<std::string>& (*)();
    struct Match {
        const ClassLayout* layout;
        Names names;
        std::array<uint8_t, kMaxMembers> at;
    };
    const std::array<uint8_t, kMaxMembers>& MatchOf(const ClassLayout& layout, Names expected, std::string_view what) {
        for (const Match& m : matches)
            if (m.layout == &layout && m.names == expected) return m.at;
        return NewMatch(layout, expected, what);
    }
    const std::array<uint8_t, kMaxMembers>& NewMatch(const ClassLayout& layout, Names expected, std::string_view what) {
        const auto& names = expected();
        const size_t N = names.size();
        const auto& stored = layout.memberNames;
        // Equal counts, distinct expected names and a hit for each make the match one to one, so
        // no stored member is ignored.
        if (stored.size() != N) Refuse(std::string(what) + " has " + std::to_string(stored.size()) + " members, not " + std::to_string(N));
        Match match{&layout, expected, {}};
        for (size_t i = 0; i < N; ++i) {
            // Tries the same position first, which succeeds for streams in table order; N means
            // not found. For expected materialMasterID, num and stored num, materialMasterID the
            // result is at = {1, 0}.
            size_t at = stored[i] == names[i] ? i : N;
            for (size_t j = 0; at == N && j < N; ++j)
                if (stored[j] == names[i]) at = j;
            if (at == N) Refuse(std::string(what) + " has no member " + names[i]);
            match.at[i] = static_cast<uint8_t>(at);
        }
        matches.push_back(match);
        // The reference holds until the next new match, which may move the vector's entries;
        // Members uses it up at once.
        return matches.back().at;
    }

    // The member values of `c` in the order of `names`, matched by name.
    template <size_t N>
    std::array<const Value*, N> Members(const ClassObject& c, Names names, std::string_view what) {
        const auto& at = MatchOf(*c.layout, names, what);
        std::array<const Value*, N> out{};
        for (size_t i = 0; i < N; ++i) out[i] = &c.members[at[i]];
        return out;
    }

    static const char* NameOf(PrimitiveType t) {
        switch (t) {
            case PrimitiveType::Int32: return "an Int32";
            case PrimitiveType::Int64: return "an Int64";
            case PrimitiveType::Single: return "a Single";
            default: return "a Boolean";
        }
    }
    static const Value& Prim(const Value* v, PrimitiveType t, const char* member) {
        // No widening: an Int32 value is refused for an Int64 member such as saveTime.
        if (!v->Is(t)) Refuse(std::string(member) + " is not " + NameOf(t));
        return *v;
    }
    static int32_t I32(const Value* v, const char* m) { return Prim(v, PrimitiveType::Int32, m).AsInt32(); }
    static int64_t I64(const Value* v, const char* m) { return Prim(v, PrimitiveType::Int64, m).AsInt64(); }
    static float F32(const Value* v, const char* m) { return Prim(v, PrimitiveType::Single, m).AsSingle(); }
    static bool Bool(const Value* v, const char* m) { return Prim(v, PrimitiveType::Boolean, m).AsBoolean(); }

    Engine::String Text(const Value* v, const char* member) {
        if (v->IsNull()) return nullptr;
        auto [index, object] = v->kind == Value::Kind::Object ? Lookup(v->id) : std::pair<int32_t, const Engine::Nrbf::Object*>{-1, nullptr};
        const auto* s = std::get_if<StringObject>(object);
        if (!s) Refuse(std::string(member) + " is not a string");
        // A loaded text is never the null text, so null marks one not loaded yet.
        auto& slot = texts[static_cast<size_t>(index)];
        if (!slot.IsNull()) return slot;
        // As on the platform, every empty text loads as the one shared empty text.
        slot = s->text.empty() ? Engine::String::Empty() : Engine::String(std::string_view(s->text));
        return slot;
    }

    template <class T>
    std::shared_ptr<T> Row(const Value* v, const char* member) {
        if (v->IsNull()) return nullptr;
        if (v->kind != Value::Kind::Object) Refuse(std::string(member) + " is not a " + RecordClass<T>::name);
        return Record<T>(v->id);
    }

    // The list object behind a member: its _items array, _size and _version, checked against the
    // element type named `element`.
    struct ListParts {
        int32_t id;
        int32_t index;
        const ArrayObject* items;
        int32_t size;
        int32_t version;
    };
    std::optional<ListParts> ListOf(const Value* v, std::string_view element, const char* member) {
        // A null list stays null and does not become an empty one; the two are stored differently.
        if (v->IsNull()) return std::nullopt;
        auto [index, object] = v->kind == Value::Kind::Object ? Lookup(v->id) : std::pair<int32_t, const Engine::Nrbf::Object*>{-1, nullptr};
        const auto* c = std::get_if<ClassObject>(object);
        if (!c || ListElement(c->layout->name) != element) Refuse(std::string(member) + " is not a list of " + std::string(element));
        auto m = Members<3>(*c, &ListMembers, "a list");
        const Value* items = m[0];
        const auto* a = items->kind == Value::Kind::Object ? std::get_if<ArrayObject>(g.Find(items->id)) : nullptr;
        if (!a) Refuse(std::string(member) + " has no items array");
        // An array with an explicit lower bound of 0 is the same as a plain one, so both forms are
        // accepted.
        bool single = a->lengths.size() == 1 &&
                      (a->arrayType == BinaryArrayType::Single ||
                       (a->arrayType == BinaryArrayType::SingleOffset && a->lowerBounds.size() == 1 && a->lowerBounds[0] == 0));
        if (!single) Refuse(std::string(member) + " items are not a one-dimensional array");
        int32_t size = I32(m[1], "_size");
        // The array may be longer than the list, its length being the capacity: with length 4,
        // sizes 0 to 4 pass. Later code relies on this to size its vectors and stay inside the
        // array.
        if (size < 0 || size > a->length) Refuse(std::string(member) + " _size is outside its items array");
        return ListParts{v->id, index, a, size, I32(m[2], "_version")};
    }

    template <class T>
    RecordList<T> Records(const Value* v, const char* member) {
        const char* name = RecordClass<T>::name;
        auto parts = ListOf(v, name, member);
        if (!parts) return nullptr;
        // ListOf has already checked the element name, which makes this cast valid. Lists met
        // before return here and are not charged to the budget again.
        if (auto& slot = lists[static_cast<size_t>(parts->index)]) return std::static_pointer_cast<Engine::List<std::shared_ptr<T>>>(slot);
        const ArrayObject& a = *parts->items;
        const MemberType& e = a.elementType;
        if (a.record != RecordType::BinaryArray || (e.binaryType != BinaryType::Class && e.binaryType != BinaryType::SystemClass) ||
            e.className != name)
            Refuse(std::string(member) + " items are not an array of " + name);
        // A few bytes can stand for a long run of nulls, so the size is charged before memory is
        // taken. A stream of 1000 bytes starts with 2 * 1000 + 4096 = 6096; a list of 5000 leaves
        // 1096, and another of 2000 is then refused.
        budget -= parts->size;
        if (budget < 0) Refuse("more list elements than a stream of this size can hold");
        // Lists and records share the open marks, so a cycle that passes through a list is caught
        // too.
        Guard guard(*this, parts->id, parts->index);
        std::vector<std::shared_ptr<T>> elements(static_cast<size_t>(parts->size));
        for (const auto& [index, value] : a.elements) {
            // Relies on the elements being in ascending order of index; from _size on they are
            // unused capacity.
            if (index >= parts->size) break;
            elements[static_cast<size_t>(index)] = Row<T>(&value, name);
        }
        auto list = std::make_shared<Engine::List<std::shared_ptr<T>>>(
            Engine::List<std::shared_ptr<T>>::FromStored(std::move(elements), static_cast<int32_t>(a.length), parts->version));
        lists[static_cast<size_t>(parts->index)] = list;
        return list;
    }

    IntList Ints(const Value* v, const char* member) {
        auto parts = ListOf(v, kInt32Name, member);
        if (!parts) return nullptr;
        if (auto& slot = lists[static_cast<size_t>(parts->index)]) return std::static_pointer_cast<Engine::List<int32_t>>(slot);
        const ArrayObject& a = *parts->items;
        // An Int32 array refers to no other object, so this method needs no Guard against cycles.
        if (!a.IsPrimitive() || a.elementType.primitive != PrimitiveType::Int32)
            Refuse(std::string(member) + " items are not an Int32 array");
        std::vector<int32_t> elements(static_cast<size_t>(parts->size));
        for (size_t i = 0; i < elements.size(); ++i) {
            uint32_t raw = 0;
            // Low byte first, whatever the host's order: the bytes 44, 1, 0, 0 give 300. The
            // primitives must hold four bytes per element.
            for (int b = 0; b < 4; ++b) raw |= static_cast<uint32_t>(a.primitives[i * 4 + b]) << (8 * b);
            elements[i] = static_cast<int32_t>(raw);
        }
        auto list = std::make_shared<Engine::List<int32_t>>(
            Engine::List<int32_t>::FromStored(std::move(elements), static_cast<int32_t>(a.length), parts->version));
        lists[static_cast<size_t>(parts->index)] = list;
        return list;
    }

    // A member's value, checked against the stored kind of its C++ type.
    template <class V>
    void Read(V& out, const Value* v, const char* member) {
        constexpr Stored kind = StoredAs<V>::kind;
        if constexpr (kind == Stored::Int32) out = I32(v, member);
        else if constexpr (kind == Stored::Int64) out = I64(v, member);
        else if constexpr (kind == Stored::Single) out = F32(v, member);
        else if constexpr (kind == Stored::Boolean) out = Bool(v, member);
        else if constexpr (kind == Stored::Text) out = Text(v, member);
        else if constexpr (kind == Stored::Row) out = Row<typename StoredAs<V>::Element>(v, member);
        else if constexpr (kind == Stored::RowList) out = Records<typename StoredAs<V>::Element>(v, member);
        else out = Ints(v, member);
    }

    const Engine::Nrbf::Graph& g;
    int64_t budget;  // list elements still allowed: keeps memory linear in the input
    // Per object, by the graph's index: what it loaded as, and whether it is being loaded.
    std::vector<std::shared_ptr<void>> records, lists;
    std::vector<Engine::String> texts;
    std::vector<uint8_t> open;
    std::vector<Match> matches;
};

}  // namespace

template <class T>
Serialized Serialize(const T& root) {
    return SerializeRoot(root);
}

Serialized Serialize(const AnyRecord& root) {
    return std::visit(
        [](const auto& r) -> Serialized {
            // A null pointer inside the variant is the caller's error and throws; the overload
            // taking a reference has no such case.
            if (!r) throw std::invalid_argument("Serialize: null root");
            return Serialize(*r);
        },
        root);
}

Engine::Result<AnyRecord> Deserialize(std::span<const uint8_t> bytes) {
    auto graph = Engine::Nrbf::Read(bytes);
    if (!graph) return Engine::Fail(graph.error());
    try {
        return Loader(*graph).Root();
    } catch (const Refusal& e) {
        return Engine::Fail(e.message);
    }
}

template <class T>
Engine::Result<std::shared_ptr<T>> Deserialize(std::span<const uint8_t> bytes) {
    auto graph = Engine::Nrbf::Read(bytes);
    if (!graph) return Engine::Fail(graph.error());
    try {
        Loader loader(*graph);
        std::string_view name = loader.RootClass();
        if (name != RecordClass<T>::name) return Engine::Fail("the root is a " + std::string(name) + ", not a " + RecordClass<T>::name);
        return loader.Record<T>(graph->rootId);
    } catch (const Refusal& e) {
        return Engine::Fail(e.message);
    }
}

// The templates are defined in this file, so other files can link only to the classes instantiated
// here. A new record class needs a line below and a place in AnyRecord, without which ClassIndex
// does not compile.
#define VELBROOK_RECORD(T)                                                                 \
    template Engine::Result<std::shared_ptr<T>> Deserialize<T>(std::span<const uint8_t>); \
    template Serialized Serialize<T>(const T&);
VELBROOK_RECORD(PlayerData)
VELBROOK_RECORD(CampData)
VELBROOK_RECORD(DecoSaveData)
VELBROOK_RECORD(MaterialNumData)
VELBROOK_RECORD(ItemNumData)
VELBROOK_RECORD(ItemMasterData)
#undef VELBROOK_RECORD

}  // namespace Velbrook::RecordFormat
