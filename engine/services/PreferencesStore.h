#pragma once
// The persistent key/value store of strings and integers (one per profile).
//
// Contract: a read of a missing key gives the caller's default; every write is durable when it
// returns (a committed transaction), or it is refused with WriteStatus::Refused and the previous
// value stays. All calls run on the main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace Engine {

enum class WriteStatus { Ok, Refused };

// A key of the store and the kind of value it holds (a key holds one kind at a time).
struct PreferenceKey {
    enum class Kind { String, Int };
    std::string key;
    Kind kind = Kind::String;
    bool operator==(const PreferenceKey&) const = default;
};

class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") = 0;
    virtual int64_t GetInt(const std::string& key, int64_t defaultValue = 0) = 0;
    virtual bool HasKey(const std::string& key) = 0;
    // Every key, in byte order of the keys; empty when the store cannot be read.
    virtual std::vector<PreferenceKey> Keys() = 0;

    // Refused carries the store's own reason in refusal().
    virtual WriteStatus SetString(const std::string& key, const std::string& value) = 0;
    virtual WriteStatus SetInt(const std::string& key, int64_t value) = 0;
    virtual WriteStatus DeleteKey(const std::string& key) = 0;

    // The reason of the last refused write, for the log.
    virtual std::string refusal() const = 0;
};

// The real store: `prefs.sqlite` in the profile's data folder.
// Opening fails (with a message) when the folder cannot be created or the file is not a database.
Result<std::unique_ptr<PreferencesStore>> OpenSqlitePreferences(const std::string& dataDir);

// The real store, for reading only: creates nothing (no folder, no database, no -wal or -shm
// files), and every write is refused. Fails with "no profile at DIR" when the folder or its
// `prefs.sqlite` is missing. Safe beside a running game: its committed writes are seen.
Result<std::unique_ptr<PreferencesStore>> OpenSqlitePreferencesReadOnly(const std::string& dataDir);

// A store in memory, for tests.
std::unique_ptr<PreferencesStore> NewMemoryPreferences();

}  // namespace Engine
