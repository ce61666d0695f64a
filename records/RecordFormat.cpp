#include "records/RecordFormat.h"

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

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
const std::array<const char*, 3> kListMembers = {"_items", "_size", "_version"};

template <class T>
struct Info;
template <>
struct Info<PlayerData> {
    static constexpr const char* name = "PlayerData";
    // Automatically stored properties: the serializer stores the hidden backing fields.
    static constexpr std::array<const char*, 10> members = {
        "<campData>k__BackingField", "<decoData>k__BackingField", "<materialData>k__BackingField",
        "<itemData>k__BackingField", "<bagData>k__BackingField",  "<gachaTime>k__BackingField",
        "<saveTime>k__BackingField", "<gachaCount>k__BackingField", "<openCount>k__BackingField",
        "<getData>k__BackingField"};
};
template <>
struct Info<CampData> {
    static constexpr const char* name = "CampData";
    static constexpr std::array<const char*, 5> members = {"uniqueID", "level", "editX", "editY", "editRotate"};
};
template <>
struct Info<DecoSaveData> {
    static constexpr const char* name = "DecoSaveData";
    static constexpr std::array<const char*, 6> members = {"stock", "uniqueID", "groupID", "editX", "editY", "editRotate"};
};
template <>
struct Info<MaterialNumData> {
    static constexpr const char* name = "MaterialNumData";
    static constexpr std::array<const char*, 2> members = {"materialMasterID", "num"};
};
template <>
struct Info<ItemNumData> {
    static constexpr const char* name = "ItemNumData";
    static constexpr std::array<const char*, 2> members = {"itemMaster", "num"};
};
template <>
struct Info<ItemMasterData> {
    static constexpr const char* name = "ItemMasterData";
    static constexpr std::array<const char*, 5> members = {"itemID", "itemType", "itemName", "itemInfo", "materialData"};
};

std::string ListName(const std::string& qualifiedElement) {
    return std::string(kListPrefix) + qualifiedElement + std::string(kListSuffix);
}
std::string Qualified(const char* className) { return std::string(className) + ", " + kLibraryName; }

template <class T, size_t N>
ClassLayout Layout(int32_t library, std::array<MemberType, N> types) {
    ClassLayout layout;
    layout.name = Info<T>::name;
    layout.libraryId = library;
    layout.memberNames.assign(Info<T>::members.begin(), Info<T>::members.end());
    layout.memberTypes.assign(types.begin(), types.end());
    return layout;
}

ClassLayout ListLayout(std::string name, MemberType items) {
    ClassLayout layout;
    layout.name = std::move(name);
    layout.memberNames.assign(kListMembers.begin(), kListMembers.end());
    layout.memberTypes = {std::move(items), MemberType::Of(PrimitiveType::Int32), MemberType::Of(PrimitiveType::Int32)};
    return layout;
}

// Every class record a save can hold, with full member types as the .NET serializer writes them.
struct Layouts {
    ClassLayout player, camp, deco, material, itemNum, itemMaster;
    ClassLayout campList, decoList, materialList, itemNumList, intList;
    MemberType campElement, decoElement, materialElement, itemNumElement;

    explicit Layouts(int32_t lib) {
        auto list = [&](const char* element) { return MemberType::System(ListName(Qualified(element))); };
        auto i32 = MemberType::Of(PrimitiveType::Int32);
        auto f32 = MemberType::Of(PrimitiveType::Single);
        std::string intListName = ListName(std::string(kInt32Name) + ", " + kSystemLibrary);
        player = Layout<PlayerData, 10>(lib, {list("CampData"), list("DecoSaveData"), list("MaterialNumData"), list("ItemNumData"),
                                              list("ItemNumData"), MemberType::Of(PrimitiveType::Int64),
                                              MemberType::Of(PrimitiveType::Int64), i32, i32, MemberType::System(intListName)});
        camp = Layout<CampData, 5>(lib, {i32, i32, f32, f32, f32});
        deco = Layout<DecoSaveData, 6>(lib, {MemberType::Of(PrimitiveType::Boolean), i32, i32, f32, f32, f32});
        material = Layout<MaterialNumData, 2>(lib, {i32, i32});
        itemNum = Layout<ItemNumData, 2>(lib, {MemberType::User("ItemMasterData", lib), i32});
        itemMaster = Layout<ItemMasterData, 5>(lib, {i32, i32, MemberType::Text(), MemberType::Text(), list("MaterialNumData")});
        campList = ListLayout(ListName(Qualified("CampData")), MemberType::User("CampData[]", lib));
        decoList = ListLayout(ListName(Qualified("DecoSaveData")), MemberType::User("DecoSaveData[]", lib));
        materialList = ListLayout(ListName(Qualified("MaterialNumData")), MemberType::User("MaterialNumData[]", lib));
        itemNumList = ListLayout(ListName(Qualified("ItemNumData")), MemberType::User("ItemNumData[]", lib));
        intList = ListLayout(intListName, MemberType::ArrayOf(PrimitiveType::Int32));
        campElement = MemberType::User("CampData", lib);
        decoElement = MemberType::User("DecoSaveData", lib);
        materialElement = MemberType::User("MaterialNumData", lib);
        itemNumElement = MemberType::User("ItemNumData", lib);
    }
};

const Layouts& LayoutsFor(int32_t library) {
    // The library is always the second id handed out (after the root), so one set serves.
    static const Layouts usual(2);
    if (library == 2) return usual;
    static thread_local std::unordered_map<int32_t, std::unique_ptr<Layouts>> others;
    auto& slot = others[library];
    if (!slot) slot = std::make_unique<Layouts>(library);
    return *slot;
}

// ---------------------------------------------------------------------------------------------
// Writing: the .NET serializer's walk. Objects are queued when first met and written in queue
// order; every reference member and array element is looked up as it is met.

enum class Kind : uint8_t {
    Player, Camp, Deco, Material, ItemNum, ItemMaster,
    CampList, DecoList, MaterialList, ItemNumList, IntList,
    CampArray, DecoArray, MaterialArray, ItemNumArray, IntArray,
};

// Facets of ObjectIds keys: a list's own backing array, and the one empty array that every list
// of capacity 0 with the same element type shares (as the platform list does).
constexpr uint32_t kOwnArray = 1;
constexpr uint32_t kSharedEmptyArray = 2;
const std::array<char, 16> emptyArrayTags{};  // one address per array kind

class Walker {
public:
    explicit Walker(Engine::GrowableBuffer& out) : w(out) {}

    template <class T>
    void Run(const T& root, Kind kind) {
        int32_t rootId = w.Ids().Get(&root).id;
        w.Header(rootId);
        layouts = &LayoutsFor(w.Library(kLibraryName));
        queue.push_back({kind, &root, rootId});
        while (!queue.empty()) {
            Pending next = queue.front();
            queue.pop_front();
            Write(next);
        }
        w.End();
    }

private:
    struct Pending {
        Kind kind;
        const void* object;
        int32_t id;
    };

    template <class T>
    void Ref(const std::shared_ptr<T>& p, Kind kind) {
        if (!p) return w.Null();
        auto [id, isNew] = w.Ids().Get(p.get());
        if (isNew) queue.push_back({kind, p.get(), id});
        w.Reference(id);
    }

    void Text(const Engine::String& s) {
        if (s.IsNull()) return w.Null();
        auto [id, isNew] = w.Ids().Get(s.Identity());
        if (isNew) w.String(id, s.str());
        else w.Reference(id);
    }

    template <class L>
    void Items(const L& list, Kind arrayKind) {
        auto [id, isNew] = list.Capacity() == 0 ? w.Ids().Get(&emptyArrayTags[static_cast<size_t>(arrayKind)], kSharedEmptyArray)
                                                : w.Ids().Get(&list, kOwnArray);
        if (isNew) queue.push_back({arrayKind, &list, id});
        w.Reference(id);
        w.Int32(list.Count());
        w.Int32(list.Version());
    }

    template <class T>
    void Array(const Engine::List<std::shared_ptr<T>>& list, int32_t id, const MemberType& element, Kind elementKind) {
        w.BeginArray(id, list.Capacity(), element);
        for (const auto& e : list) {
            if (!e) {
                w.ArrayNulls(1);
                continue;
            }
            auto [eid, isNew] = w.Ids().Get(e.get());
            if (isNew) queue.push_back({elementKind, e.get(), eid});
            w.ArrayReference(eid);
        }
        w.ArrayNulls(static_cast<int64_t>(list.Capacity()) - list.Count());
        w.EndArray();
    }

    template <class T>
    static const T& As(const void* p) { return *static_cast<const T*>(p); }
    template <class T>
    using ListOf = Engine::List<std::shared_ptr<T>>;

    void Write(const Pending& p) {
        const Layouts& L = *layouts;
        switch (p.kind) {
            case Kind::Player: {
                const auto& r = As<PlayerData>(p.object);
                w.ClassObject(p.id, L.player);
                Ref(r.campData, Kind::CampList);
                Ref(r.decoData, Kind::DecoList);
                Ref(r.materialData, Kind::MaterialList);
                Ref(r.itemData, Kind::ItemNumList);
                Ref(r.bagData, Kind::ItemNumList);
                w.Int64(r.gachaTime);
                w.Int64(r.saveTime);
                w.Int32(r.gachaCount);
                w.Int32(r.openCount);
                Ref(r.getData, Kind::IntList);
                break;
            }
            case Kind::Camp: {
                const auto& r = As<CampData>(p.object);
                w.ClassObject(p.id, L.camp);
                w.Int32(r.uniqueID);
                w.Int32(r.level);
                w.Single(r.editX);
                w.Single(r.editY);
                w.Single(r.editRotate);
                break;
            }
            case Kind::Deco: {
                const auto& r = As<DecoSaveData>(p.object);
                w.ClassObject(p.id, L.deco);
                w.Boolean(r.stock);
                w.Int32(r.uniqueID);
                w.Int32(r.groupID);
                w.Single(r.editX);
                w.Single(r.editY);
                w.Single(r.editRotate);
                break;
            }
            case Kind::Material: {
                const auto& r = As<MaterialNumData>(p.object);
                w.ClassObject(p.id, L.material);
                w.Int32(r.materialMasterID);
                w.Int32(r.num);
                break;
            }
            case Kind::ItemNum: {
                const auto& r = As<ItemNumData>(p.object);
                w.ClassObject(p.id, L.itemNum);
                Ref(r.itemMaster, Kind::ItemMaster);
                w.Int32(r.num);
                break;
            }
            case Kind::ItemMaster: {
                const auto& r = As<ItemMasterData>(p.object);
                w.ClassObject(p.id, L.itemMaster);
                w.Int32(r.itemID);
                w.Int32(r.itemType);
                Text(r.itemName);
                Text(r.itemInfo);
                Ref(r.materialData, Kind::MaterialList);
                break;
            }
            case Kind::CampList: w.ClassObject(p.id, L.campList); Items(As<ListOf<CampData>>(p.object), Kind::CampArray); break;
            case Kind::DecoList: w.ClassObject(p.id, L.decoList); Items(As<ListOf<DecoSaveData>>(p.object), Kind::DecoArray); break;
            case Kind::MaterialList:
                w.ClassObject(p.id, L.materialList);
                Items(As<ListOf<MaterialNumData>>(p.object), Kind::MaterialArray);
                break;
            case Kind::ItemNumList:
                w.ClassObject(p.id, L.itemNumList);
                Items(As<ListOf<ItemNumData>>(p.object), Kind::ItemNumArray);
                break;
            case Kind::IntList: w.ClassObject(p.id, L.intList); Items(As<Engine::List<int32_t>>(p.object), Kind::IntArray); break;
            case Kind::CampArray: Array(As<ListOf<CampData>>(p.object), p.id, L.campElement, Kind::Camp); break;
            case Kind::DecoArray: Array(As<ListOf<DecoSaveData>>(p.object), p.id, L.decoElement, Kind::Deco); break;
            case Kind::MaterialArray: Array(As<ListOf<MaterialNumData>>(p.object), p.id, L.materialElement, Kind::Material); break;
            case Kind::ItemNumArray: Array(As<ListOf<ItemNumData>>(p.object), p.id, L.itemNumElement, Kind::ItemNum); break;
            case Kind::IntArray: {
                const auto& list = As<Engine::List<int32_t>>(p.object);
                std::span<const int32_t> values(std::to_address(list.begin()), static_cast<size_t>(list.Count()));
                w.Int32Array(p.id, values, list.Capacity());
                break;
            }
        }
    }

    Engine::Nrbf::Writer w;
    const Layouts* layouts = nullptr;
    std::deque<Pending> queue;
};

template <class T>
Serialized SerializeRoot(const T& root, Kind kind) {
    Engine::GrowableBuffer buffer;
    Walker(buffer).Run(root, kind);
    Serialized out;
    out.length = buffer.Length();
    out.whole = buffer.TakeWhole();
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reading: the typed walk over the object table, from the root.

struct Refusal {
    std::string message;
};
[[noreturn]] void Refuse(std::string message) { throw Refusal{std::move(message)}; }

// "System.Collections.Generic.List`1[[CampData, Velbrook, ...]]" -> "CampData"; empty when the
// name is not a list's.
std::string_view ListElement(std::string_view name) {
    if (name.size() < kListPrefix.size() + kListSuffix.size() || name.substr(0, kListPrefix.size()) != kListPrefix ||
        name.substr(name.size() - kListSuffix.size()) != kListSuffix)
        return {};
    std::string_view inner = name.substr(kListPrefix.size(), name.size() - kListPrefix.size() - kListSuffix.size());
    inner = inner.substr(0, inner.find(','));
    while (!inner.empty() && inner.back() == ' ') inner.remove_suffix(1);
    return inner;
}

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
        if (name == Info<PlayerData>::name) return Record<PlayerData>(g.rootId);
        if (name == Info<CampData>::name) return Record<CampData>(g.rootId);
        if (name == Info<DecoSaveData>::name) return Record<DecoSaveData>(g.rootId);
        if (name == Info<MaterialNumData>::name) return Record<MaterialNumData>(g.rootId);
        if (name == Info<ItemNumData>::name) return Record<ItemNumData>(g.rootId);
        if (name == Info<ItemMasterData>::name) return Record<ItemMasterData>(g.rootId);
        Refuse("the root is a " + std::string(name) + ", not a record of the game");
    }

    template <class T>
    std::shared_ptr<T> Record(int32_t id) {
        int32_t index = g.objects.IndexOf(id);
        const auto* c = index < 0 ? nullptr : std::get_if<ClassObject>(&g.objects.At(static_cast<size_t>(index)));
        if (!c || c->layout->name != Info<T>::name) Refuse("object " + std::to_string(id) + " is not a " + Info<T>::name);
        auto& slot = records[static_cast<size_t>(index)];
        if (slot) return std::static_pointer_cast<T>(slot);
        Guard guard(*this, id, index);
        const auto& m = Members(*c, Info<T>::members, Info<T>::name);
        auto r = std::make_shared<T>();
        Fill(*r, m);
        records[static_cast<size_t>(index)] = r;
        return r;
    }

private:
    // Marks an object as being loaded, so that a path back to it is refused as a cycle.
    struct Guard {
        Loader& l;
        size_t index;
        Guard(Loader& loader, int32_t objectId, int32_t objectIndex) : l(loader), index(static_cast<size_t>(objectIndex)) {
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

    // The member values of `c` in the order of `names`, matched by name.
    // The match of a class record's member names to a mapping's, worked out once per layout:
    // a stream names each class once and then repeats it for every object.
    static constexpr size_t kMaxMembers = 10;
    struct Match {
        const ClassLayout* layout;
        const void* names;
        std::array<uint8_t, kMaxMembers> at;
    };
    template <size_t N>
    const std::array<uint8_t, kMaxMembers>& MatchOf(const ClassLayout& layout, const std::array<const char*, N>& names,
                                                    std::string_view what) {
        static_assert(N <= kMaxMembers);
        for (const Match& m : matches)
            if (m.layout == &layout && m.names == names.data()) return m.at;
        const auto& stored = layout.memberNames;
        if (stored.size() != N) Refuse(std::string(what) + " has " + std::to_string(stored.size()) + " members, not " + std::to_string(N));
        Match match{&layout, names.data(), {}};
        for (size_t i = 0; i < N; ++i) {
            size_t at = stored[i] == names[i] ? i : N;
            for (size_t j = 0; at == N && j < N; ++j)
                if (stored[j] == names[i]) at = j;
            if (at == N) Refuse(std::string(what) + " has no member " + names[i]);
            match.at[i] = static_cast<uint8_t>(at);
        }
        matches.push_back(match);
        return matches.back().at;
    }

    // The member values of `c` in the order of `names`, matched by name.
    template <size_t N>
    std::array<const Value*, N> Members(const ClassObject& c, const std::array<const char*, N>& names, std::string_view what) {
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
        if (v->kind != Value::Kind::Object) Refuse(std::string(member) + " is not a " + Info<T>::name);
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
        if (v->IsNull()) return std::nullopt;
        auto [index, object] = v->kind == Value::Kind::Object ? Lookup(v->id) : std::pair<int32_t, const Engine::Nrbf::Object*>{-1, nullptr};
        const auto* c = std::get_if<ClassObject>(object);
        if (!c || ListElement(c->layout->name) != element) Refuse(std::string(member) + " is not a list of " + std::string(element));
        auto m = Members(*c, kListMembers, "a list");
        const Value* items = m[0];
        const auto* a = items->kind == Value::Kind::Object ? std::get_if<ArrayObject>(g.Find(items->id)) : nullptr;
        if (!a) Refuse(std::string(member) + " has no items array");
        bool single = a->lengths.size() == 1 &&
                      (a->arrayType == BinaryArrayType::Single ||
                       (a->arrayType == BinaryArrayType::SingleOffset && a->lowerBounds.size() == 1 && a->lowerBounds[0] == 0));
        if (!single) Refuse(std::string(member) + " items are not a one-dimensional array");
        int32_t size = I32(m[1], "_size");
        if (size < 0 || size > a->length) Refuse(std::string(member) + " _size is outside its items array");
        return ListParts{v->id, index, a, size, I32(m[2], "_version")};
    }

    template <class T>
    RecordList<T> Records(const Value* v, const char* member) {
        auto parts = ListOf(v, Info<T>::name, member);
        if (!parts) return nullptr;
        if (auto& slot = lists[static_cast<size_t>(parts->index)]) return std::static_pointer_cast<Engine::List<std::shared_ptr<T>>>(slot);
        const ArrayObject& a = *parts->items;
        const MemberType& e = a.elementType;
        if (a.record != RecordType::BinaryArray || (e.binaryType != BinaryType::Class && e.binaryType != BinaryType::SystemClass) ||
            e.className != Info<T>::name)
            Refuse(std::string(member) + " items are not an array of " + Info<T>::name);
        budget -= parts->size;
        if (budget < 0) Refuse("more list elements than a stream of this size can hold");
        Guard guard(*this, parts->id, parts->index);
        std::vector<std::shared_ptr<T>> elements(static_cast<size_t>(parts->size));
        for (const auto& [index, value] : a.elements) {
            if (index >= parts->size) break;
            elements[static_cast<size_t>(index)] = Row<T>(&value, Info<T>::name);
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
        if (!a.IsPrimitive() || a.elementType.primitive != PrimitiveType::Int32)
            Refuse(std::string(member) + " items are not an Int32 array");
        std::vector<int32_t> elements(static_cast<size_t>(parts->size));
        for (size_t i = 0; i < elements.size(); ++i) {
            uint32_t raw = 0;
            for (int b = 0; b < 4; ++b) raw |= static_cast<uint32_t>(a.primitives[i * 4 + b]) << (8 * b);
            elements[i] = static_cast<int32_t>(raw);
        }
        auto list = std::make_shared<Engine::List<int32_t>>(
            Engine::List<int32_t>::FromStored(std::move(elements), static_cast<int32_t>(a.length), parts->version));
        lists[static_cast<size_t>(parts->index)] = list;
        return list;
    }

    template <size_t N>
    using M = std::array<const Value*, N>;

    void Fill(PlayerData& r, const M<10>& m) {
        r.campData = Records<CampData>(m[0], "campData");
        r.decoData = Records<DecoSaveData>(m[1], "decoData");
        r.materialData = Records<MaterialNumData>(m[2], "materialData");
        r.itemData = Records<ItemNumData>(m[3], "itemData");
        r.bagData = Records<ItemNumData>(m[4], "bagData");
        r.gachaTime = I64(m[5], "gachaTime");
        r.saveTime = I64(m[6], "saveTime");
        r.gachaCount = I32(m[7], "gachaCount");
        r.openCount = I32(m[8], "openCount");
        r.getData = Ints(m[9], "getData");
    }
    void Fill(CampData& r, const M<5>& m) {
        r.uniqueID = I32(m[0], "uniqueID");
        r.level = I32(m[1], "level");
        r.editX = F32(m[2], "editX");
        r.editY = F32(m[3], "editY");
        r.editRotate = F32(m[4], "editRotate");
    }
    void Fill(DecoSaveData& r, const M<6>& m) {
        r.stock = Bool(m[0], "stock");
        r.uniqueID = I32(m[1], "uniqueID");
        r.groupID = I32(m[2], "groupID");
        r.editX = F32(m[3], "editX");
        r.editY = F32(m[4], "editY");
        r.editRotate = F32(m[5], "editRotate");
    }
    void Fill(MaterialNumData& r, const M<2>& m) {
        r.materialMasterID = I32(m[0], "materialMasterID");
        r.num = I32(m[1], "num");
    }
    void Fill(ItemNumData& r, const M<2>& m) {
        r.itemMaster = Row<ItemMasterData>(m[0], "itemMaster");
        r.num = I32(m[1], "num");
    }
    void Fill(ItemMasterData& r, const M<5>& m) {
        r.itemID = I32(m[0], "itemID");
        r.itemType = I32(m[1], "itemType");
        r.itemName = Text(m[2], "itemName");
        r.itemInfo = Text(m[3], "itemInfo");
        r.materialData = Records<MaterialNumData>(m[4], "materialData");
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
    if constexpr (std::is_same_v<T, PlayerData>) return SerializeRoot(root, Kind::Player);
    else if constexpr (std::is_same_v<T, CampData>) return SerializeRoot(root, Kind::Camp);
    else if constexpr (std::is_same_v<T, DecoSaveData>) return SerializeRoot(root, Kind::Deco);
    else if constexpr (std::is_same_v<T, MaterialNumData>) return SerializeRoot(root, Kind::Material);
    else if constexpr (std::is_same_v<T, ItemNumData>) return SerializeRoot(root, Kind::ItemNum);
    else return SerializeRoot(root, Kind::ItemMaster);
}

Serialized Serialize(const AnyRecord& root) {
    return std::visit(
        [](const auto& r) -> Serialized {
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
        if (name != Info<T>::name) return Engine::Fail("the root is a " + std::string(name) + ", not a " + Info<T>::name);
        return loader.Record<T>(graph->rootId);
    } catch (const Refusal& e) {
        return Engine::Fail(e.message);
    }
}

template <class T>
const char* ClassName() {
    return Info<T>::name;
}

#define VELBROOK_RECORD(T)                                                                 \
    template Engine::Result<std::shared_ptr<T>> Deserialize<T>(std::span<const uint8_t>); \
    template const char* ClassName<T>();                                                \
    template Serialized Serialize<T>(const T&);
VELBROOK_RECORD(PlayerData)
VELBROOK_RECORD(CampData)
VELBROOK_RECORD(DecoSaveData)
VELBROOK_RECORD(MaterialNumData)
VELBROOK_RECORD(ItemNumData)
VELBROOK_RECORD(ItemMasterData)
#undef VELBROOK_RECORD

}  // namespace Velbrook::RecordFormat
