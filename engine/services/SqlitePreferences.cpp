// The profile's preferences: one SQLite file, one row per key. Each write is its own committed
// transaction (autocommit), so a crash never leaves a half-written value behind.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>

#include "engine/services/PreferencesStore.h"
#include "engine/services/ProfileLock.h"

namespace Engine {
namespace {

class SqlitePreferences final : public PreferencesStore {
public:
    explicit SqlitePreferences(sqlite3* database, std::optional<ProfileLock> held = std::nullopt)
        : db(database), readerLock(std::move(held)) {}
    ~SqlitePreferences() override { sqlite3_close(db); }

    std::string GetString(const std::string& key, const std::string& defaultValue) override {
        sqlite3_stmt* stmt = Prepare("SELECT text_value, int_value FROM prefs WHERE key = ?1");
        if (!stmt) return defaultValue;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        std::string result = defaultValue;
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            result.assign(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        }
        sqlite3_finalize(stmt);
        return result;
    }

    int64_t GetInt(const std::string& key, int64_t defaultValue) override {
        sqlite3_stmt* stmt = Prepare("SELECT int_value FROM prefs WHERE key = ?1");
        if (!stmt) return defaultValue;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        int64_t result = defaultValue;
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
            result = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return result;
    }

    bool HasKey(const std::string& key) override {
        sqlite3_stmt* stmt = Prepare("SELECT 1 FROM prefs WHERE key = ?1");
        if (!stmt) return false;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        bool found = sqlite3_step(stmt) == SQLITE_ROW;
        sqlite3_finalize(stmt);
        return found;
    }

    std::vector<PreferenceKey> Keys() override {
        std::vector<PreferenceKey> keys;
        // BINARY collation: byte order, the order the memory store lists its keys in too.
        sqlite3_stmt* stmt = Prepare("SELECT key, int_value IS NOT NULL FROM prefs ORDER BY key COLLATE BINARY");
        if (!stmt) return keys;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            PreferenceKey k;
            k.key.assign(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
            k.kind = sqlite3_column_int(stmt, 1) ? PreferenceKey::Kind::Int : PreferenceKey::Kind::String;
            keys.push_back(std::move(k));
        }
        sqlite3_finalize(stmt);
        return keys;
    }

    // A key holds either a string or an integer: writing one kind clears the other, as a
    // key/value store with typed values behaves.
    WriteStatus SetString(const std::string& key, const std::string& value) override {
        sqlite3_stmt* stmt = Prepare(
            "INSERT INTO prefs(key, text_value, int_value) VALUES(?1, ?2, NULL) "
            "ON CONFLICT(key) DO UPDATE SET text_value = excluded.text_value, int_value = NULL");
        if (!stmt) return WriteStatus::Refused;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return Finish(stmt);
    }

    WriteStatus SetInt(const std::string& key, int64_t value) override {
        sqlite3_stmt* stmt = Prepare(
            "INSERT INTO prefs(key, text_value, int_value) VALUES(?1, NULL, ?2) "
            "ON CONFLICT(key) DO UPDATE SET text_value = NULL, int_value = excluded.int_value");
        if (!stmt) return WriteStatus::Refused;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 2, value);
        return Finish(stmt);
    }

    WriteStatus DeleteKey(const std::string& key) override {
        sqlite3_stmt* stmt = Prepare("DELETE FROM prefs WHERE key = ?1");
        if (!stmt) return WriteStatus::Refused;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        return Finish(stmt);
    }

    std::string refusal() const override { return lastRefusal; }

private:
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            lastRefusal = sqlite3_errmsg(db);
            sqlite3_finalize(stmt);
            return nullptr;
        }
        return stmt;
    }

    WriteStatus Finish(sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc == SQLITE_DONE) return WriteStatus::Ok;
        lastRefusal = sqlite3_errmsg(db);
        return WriteStatus::Refused;
    }

    sqlite3* db;
    std::string lastRefusal;
    // A reader's shared lock, released after the database is closed (the destructor's body runs
    // before the members go).
    std::optional<ProfileLock> readerLock;
};

// A path as an SQLite URI's path: every byte that is not unreserved (or a slash) percent-encoded.
std::string UriPath(const std::string& path) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

class MemoryPreferencesImpl final : public PreferencesStore {
public:
    std::string GetString(const std::string& key, const std::string& defaultValue) override {
        auto it = strings.find(key);
        return it == strings.end() ? defaultValue : it->second;
    }
    int64_t GetInt(const std::string& key, int64_t defaultValue) override {
        auto it = ints.find(key);
        return it == ints.end() ? defaultValue : it->second;
    }
    bool HasKey(const std::string& key) override { return strings.count(key) || ints.count(key); }
    std::vector<PreferenceKey> Keys() override {
        std::vector<PreferenceKey> keys;
        for (const auto& [key, value] : strings) keys.push_back({key, PreferenceKey::Kind::String});
        for (const auto& [key, value] : ints) keys.push_back({key, PreferenceKey::Kind::Int});
        // std::string's operator< compares as unsigned bytes, like SQLite's BINARY collation.
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
        return keys;
    }
    WriteStatus SetString(const std::string& key, const std::string& value) override {
        ints.erase(key);
        strings[key] = value;
        return WriteStatus::Ok;
    }
    WriteStatus SetInt(const std::string& key, int64_t value) override {
        strings.erase(key);
        ints[key] = value;
        return WriteStatus::Ok;
    }
    WriteStatus DeleteKey(const std::string& key) override {
        strings.erase(key);
        ints.erase(key);
        return WriteStatus::Ok;
    }
    std::string refusal() const override { return {}; }

private:
    std::map<std::string, std::string> strings;
    std::map<std::string, int64_t> ints;
};

}  // namespace

Result<std::unique_ptr<PreferencesStore>> OpenSqlitePreferences(const std::string& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) return Fail("cannot create the data folder " + dataDir + ": " + ec.message());
    const std::string path = (std::filesystem::path(dataDir) / "prefs.sqlite").string();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return Fail("cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db, 2000);
    char* err = nullptr;
    // FULL sync: a save that returned must survive a power cut, and saves are small.
    const char* schema =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, text_value TEXT, int_value INTEGER)";
    if (sqlite3_exec(db, schema, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string why = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        sqlite3_close(db);
        return Fail("cannot use " + path + ": " + why);
    }
    return std::unique_ptr<PreferencesStore>(std::make_unique<SqlitePreferences>(db));
}

Result<std::unique_ptr<PreferencesStore>> OpenSqlitePreferencesReadOnly(const std::string& dataDir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dataDir, ec)) return Fail("no profile at " + dataDir);
    const std::filesystem::path file = std::filesystem::path(dataDir) / "prefs.sqlite";
    if (!std::filesystem::is_regular_file(file, ec)) return Fail("no profile at " + dataDir + ": it holds no prefs.sqlite");
    const std::string path = file.string();

    // A plain read-only open of a WAL database creates its -wal and -shm files when they are
    // missing, and leaves them behind. When no writer holds the profile and no WAL is left over
    // (a game that ended cleanly folds it back), the database file is the whole committed state
    // and nobody of ours can change it while the shared lock is held: opened immutable, SQLite
    // then touches nothing beside it. A running game (or one that crashed) has the files already.
    std::optional<ProfileLock> quiet = ProfileLock::TakeShared(dataDir);
    const bool immutable = quiet && !std::filesystem::exists(path + "-wal", ec);
    if (!immutable) quiet.reset();
    sqlite3* db = nullptr;
    const std::string name = immutable ? UriPath(path) + "?immutable=1" : path;
    const int flags = SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0);
    if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return Fail("cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db, 2000);
    // Any database will do, even one without the table yet (reads then give the defaults); a
    // file that is not a database is an error here rather than an empty store.
    char* err = nullptr;
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err) != SQLITE_OK) {
        std::string why = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        sqlite3_close(db);
        return Fail("cannot use " + path + ": " + why);
    }
    return std::unique_ptr<PreferencesStore>(std::make_unique<SqlitePreferences>(db, std::move(quiet)));
}

std::unique_ptr<PreferencesStore> NewMemoryPreferences() { return std::make_unique<MemoryPreferencesImpl>(); }

}  // namespace Engine
