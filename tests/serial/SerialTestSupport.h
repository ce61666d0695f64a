/*
 * Reads the reference saves and converts between JSON, records, stored text and plaintext for the
 * serial tests. Plaintext and StoredValue go opposite ways through a LocalDataCreater, each call
 * over new in-memory preferences, so nothing carries over between calls.
 */
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "records/LocalDataCreater.h"
#include "records/RecordFormat.h"
#include "records/RecordJson.h"
#include "engine/services/PreferencesStore.h"

namespace VelbrookTests {

// File name stems: each needs a .b64, a .json and an .expected.json file.
inline const std::vector<std::string> kVectors = {"capacity8", "fresh", "shared_row", "typical"};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Vector(const std::string& name, const std::string& suffix) {
    return ReadFile(std::string(VELBROOK_VECTORS_DIR) + "/" + name + suffix);
}

// Gives null, with the failure already recorded, when the text does not parse or its root is
// another class.
inline std::shared_ptr<Velbrook::PlayerData> PlayerFromJson(const std::string& json) {
    auto r = Velbrook::ParseRecordJson(json);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
    if (!r.ok()) return nullptr;
    auto* p = std::get_if<std::shared_ptr<Velbrook::PlayerData>>(&*r);
    EXPECT_NE(p, nullptr);
    return p ? *p : nullptr;
}

// Stored text -> plaintext with the default settings.
inline Engine::Result<std::vector<uint8_t>> Plaintext(const std::string& stored) {
    auto prefs = Engine::NewMemoryPreferences();
    Velbrook::LocalDataCreater store(*prefs);
    return store.Decode(stored);
}

// Encodes the whole buffer, not just the serialised length, because the unused tail is part of a
// stored value.
inline std::string StoredValue(const Velbrook::RecordFormat::AnyRecord& record) {
    auto prefs = Engine::NewMemoryPreferences();
    Velbrook::LocalDataCreater store(*prefs);
    return store.Encode(Velbrook::RecordFormat::Serialize(record).whole);
}

}  // namespace VelbrookTests
