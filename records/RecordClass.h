#pragma once
// The stored shape of a saved record class, declared once beside the struct and walked by every
// form the record takes: the MS-NRBF writer and reader (RecordFormat.cpp) and the JSON printer
// and reader (RecordJson.cpp).
//
// A class's table is a specialisation of RecordClass<T> next to the struct:
//
//   template <> struct RecordClass<CampData> {
//       static constexpr const char* name = "CampData";  // stored class name
//       static constexpr bool backingFields = false;     // true: stored as "<name>k__BackingField"
//       static constexpr auto members = std::tuple{Member{"uniqueID", &CampData::uniqueID}, ...};
//   };
//
// backingFields marks a class whose members are automatically stored properties: the .NET
// serializer stores the hidden field behind each property, under its decorated name; the JSON
// form keeps the plain name.
//
// NOTE: the table is the stored format. Its order is the stored member order, each member's name
// is its stored name and its JSON key, and each member's C++ type picks its stored type through
// StoredAs below. Reordering, renaming or retyping an entry makes earlier saves unreadable. A
// struct member left out of the table, or a table entry of another struct, does not compile
// (ForEachMember).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/List.h"
#include "engine/core/String.h"

namespace Velbrook {

template <class T>
using RecordList = std::shared_ptr<Engine::List<std::shared_ptr<T>>>;
using IntList = std::shared_ptr<Engine::List<int32_t>>;

// The stored kinds of member.
enum class Stored : uint8_t {
    Int32,    // MS-NRBF Int32, JSON integer
    Int64,    // Int64, JSON integer
    Single,   // Single, JSON number or "Infinity"/"-Infinity"/"NaN"
    Boolean,  // Boolean, JSON true/false
    Text,     // String (shared by identity), JSON string or null
    Row,      // a reference to another record class's object, JSON object or null
    RowList,  // the platform's generic list of a record class, JSON array or null
    IntList,  // the platform's generic list of Int32, JSON array of integers or null
};

// The stored kind of a member's C++ type. Undefined for any other type, so that a member the
// stored format has no form for does not compile.
template <class V>
struct StoredAs;
template <Stored K>
struct StoredKind {
    static constexpr Stored kind = K;
};
template <>
struct StoredAs<int32_t> : StoredKind<Stored::Int32> {};
template <>
struct StoredAs<int64_t> : StoredKind<Stored::Int64> {};
template <>
struct StoredAs<float> : StoredKind<Stored::Single> {};
template <>
struct StoredAs<bool> : StoredKind<Stored::Boolean> {};
template <>
struct StoredAs<Engine::String> : StoredKind<Stored::Text> {};
template <>
struct StoredAs<IntList> : StoredKind<Stored::IntList> {};
template <class R>
struct StoredAs<std::shared_ptr<R>> : StoredKind<Stored::Row> {
    using Element = R;
};
template <class R>
struct StoredAs<RecordList<R>> : StoredKind<Stored::RowList> {
    using Element = R;
};

// One member of a record class: its source name and where it lives in the struct.
template <class C, class V>
struct Member {
    using Class = C;
    using Type = V;
    static constexpr Stored kind = StoredAs<V>::kind;

    const char* name;
    V C::*field;
};
template <class C, class V>
Member(const char*, V C::*) -> Member<C, V>;

// Specialised next to each record struct; see the top of this file.
template <class T>
struct RecordClass;

template <class T>
inline constexpr size_t kMemberCount = std::tuple_size_v<std::remove_cv_t<decltype(RecordClass<T>::members)>>;

namespace RecordClassCheck {

// Converts to any member type; only ever named in unevaluated braced initialisers.
struct AnyMember {
    template <class V>
    operator V() const;
};

// How many members the aggregate T has: the most initialisers T{...} takes.
template <class T, class... Given>
constexpr size_t FieldCount() {
    if constexpr (requires { T{Given{}..., AnyMember{}}; }) return FieldCount<T, Given..., AnyMember>();
    else return sizeof...(Given);
}

template <class T>
constexpr bool MembersAreOfTheClass() {
    return []<size_t... I>(std::index_sequence<I...>) {
        return (std::is_same_v<typename std::remove_cvref_t<decltype(std::get<I>(RecordClass<T>::members))>::Class, T> && ...);
    }(std::make_index_sequence<kMemberCount<T>>{});
}

template <class T>
constexpr bool NamesAreDistinct() {
    constexpr auto& members = RecordClass<T>::members;
    std::array<std::string_view, kMemberCount<T>> names{};
    [&]<size_t... I>(std::index_sequence<I...>) { ((names[I] = std::get<I>(members).name), ...); }(std::make_index_sequence<kMemberCount<T>>{});
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            if (names[i] == names[j]) return false;
    return true;
}

}  // namespace RecordClassCheck

// Calls f(member, index) for every member of T, in stored order.
template <class T, class F>
constexpr void ForEachMember(F&& f) {
    // A struct member left out of the table would be dropped by every save without a sound.
    static_assert(RecordClassCheck::FieldCount<T>() == kMemberCount<T>, "the table must list every member of the struct");
    static_assert(RecordClassCheck::MembersAreOfTheClass<T>(), "the table must point into its own struct");
    static_assert(RecordClassCheck::NamesAreDistinct<T>(), "the readers match members by name");
    [&]<size_t... I>(std::index_sequence<I...>) {
        (f(std::get<I>(RecordClass<T>::members), I), ...);
    }(std::make_index_sequence<kMemberCount<T>>{});
}

// The members' source names, in stored order.
template <class T>
constexpr std::array<std::string_view, kMemberCount<T>> MemberNames() {
    std::array<std::string_view, kMemberCount<T>> names{};
    ForEachMember<T>([&](const auto& m, size_t i) { names[i] = m.name; });
    return names;
}

}  // namespace Velbrook
