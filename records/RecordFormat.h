#pragma once
// The saved record's stored form: the game's record classes <-> MS-NRBF, written exactly as the
// .NET binary serializer writes them (same records, ids, order and buffer size) and read from
// any valid encoding of the same graph.
//
// Class names, member names and member types are the stored format: each record class's table
// (RecordClass.h, beside its struct).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Result.h"
#include "records/PlayerData.h"

namespace Velbrook::RecordFormat {

// The library record naming the game's code module, which holds every record class.
inline constexpr const char* kLibraryName = "Velbrook, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// The root of a stored graph. Saves are rooted at PlayerData; the other classes can be roots
// of foreign or test streams.
using AnyRecord = std::variant<std::shared_ptr<PlayerData>, std::shared_ptr<CampData>, std::shared_ptr<DecoSaveData>,
                               std::shared_ptr<MaterialNumData>, std::shared_ptr<ItemNumData>, std::shared_ptr<ItemMasterData>>;

struct Serialized {
    std::vector<uint8_t> whole;  // the buffer's whole backing array: the plaintext of a save
    size_t length = 0;           // bytes written, up to and including the message end
};

// Writes the graph rooted at `root`. Shared objects (same shared_ptr target, same Engine::String
// object) are written once and referred to afterwards; lists keep their capacity and change
// counter. NOTE: texts must be valid UTF-8; they are stored as they are.
template <class T>
Serialized Serialize(const T& root);
Serialized Serialize(const AnyRecord& root);

// Reads one graph from the start of `bytes`, ignoring everything after its message end.
// Shared objects load as shared objects; every empty text loads as the one shared empty text.
Engine::Result<AnyRecord> Deserialize(std::span<const uint8_t> bytes);

// As Deserialize, refusing a root of any class but T.
template <class T>
Engine::Result<std::shared_ptr<T>> Deserialize(std::span<const uint8_t> bytes);

// The stored class name of each record class.
template <class T>
constexpr const char* ClassName() {
    return RecordClass<T>::name;
}

// f(std::type_identity<T>{}) for the record class T stored under `name`; nothing when no record
// class is. f returns an AnyRecord.
template <class F>
std::optional<AnyRecord> ForClassNamed(std::string_view name, F&& f) {
    std::optional<AnyRecord> out;
    [&]<size_t... I>(std::index_sequence<I...>) {
        auto one = [&]<class T>(std::type_identity<T> tag) {
            if (!out && name == RecordClass<T>::name) out.emplace(f(tag));
        };
        (one(std::type_identity<typename std::variant_alternative_t<I, AnyRecord>::element_type>{}), ...);
    }(std::make_index_sequence<std::variant_size_v<AnyRecord>>{});
    return out;
}

}  // namespace Velbrook::RecordFormat
