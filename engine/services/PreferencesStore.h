#pragma once
// The persistent key/value store of strings and integers (one per profile).
//
// Contract: a read gives the value, no value (a missing key, or one that holds the other kind),
// or a failure with the store's reason (a damaged page, a file that cannot be read, a lock held
// past the wait); a failure is never given as "no value". Every write is durable when it returns
// (a committed transaction), or it is refused with WriteStatus::Refused and the previous value
// stays. Once a read has failed the store refuses every write for the rest of its life: the value
// it could not read may be the one a write would replace, and a damaged file is best left as it
// is for mending. All calls run on the main thread.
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

    virtual Result<std::optional<std::string>> ReadString(const std::string& key) = 0;
    virtual Result<std::optional<int64_t>> ReadInt(const std::string& key) = 0;
    // Every key, in byte order of the keys.
    virtual Result<std::vector<PreferenceKey>> ReadKeys() = 0;

    // The value, or `defaultValue` when there is none or the store cannot be read: only for
    // values whose loss costs nothing (a window shown once). A failed read still holds the
    // store's writes back, so that nothing it could not read is overwritten.
    std::string GetString(const std::string& key, const std::string& defaultValue = "") {
        auto read = ReadString(key);
        return read && *read ? **read : defaultValue;
    }
    int64_t GetInt(const std::string& key, int64_t defaultValue = 0) {
        auto read = ReadInt(key);
        return read && *read ? **read : defaultValue;
    }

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
