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

// One prepared statement, finalised when it goes.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { ok = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return ok; }
    operator sqlite3_stmt*() const { return stmt; }
    void Bind(int index, const std::string& text) {
        if (ok) sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }

private:
    sqlite3_stmt* stmt = nullptr;
    bool ok = false;
};

class SqlitePreferences final : public PreferencesStore {
public:
    SqlitePreferences(sqlite3* database, std::string file, bool withTable, std::optional<ProfileLock> held = std::nullopt)
        : db(database), path(std::move(file)), hasTable(withTable), readerLock(std::move(held)) {}
    ~SqlitePreferences() override { sqlite3_close(db); }

    Result<std::optional<std::string>> ReadString(const std::string& key) override {
        if (!hasTable) return std::optional<std::string>();
        Statement stmt(db, "SELECT text_value FROM prefs WHERE key = ?1");
        if (!stmt) return ReadFailed();
        stmt.Bind(1, key);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) return std::optional<std::string>();
        if (rc != SQLITE_ROW) return ReadFailed();
        if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) return std::optional<std::string>();
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (!text) return ReadFailed();  // no memory for the converted text
        return std::optional<std::string>(std::in_place, text, static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    }

    Result<std::optional<int64_t>> ReadInt(const std::string& key) override {
        if (!hasTable) return std::optional<int64_t>();
        Statement stmt(db, "SELECT int_value FROM prefs WHERE key = ?1");
        if (!stmt) return ReadFailed();
        stmt.Bind(1, key);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) return std::optional<int64_t>();
        if (rc != SQLITE_ROW) return ReadFailed();
        if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) return std::optional<int64_t>();
        return std::optional<int64_t>(sqlite3_column_int64(stmt, 0));
    }

    Result<std::vector<PreferenceKey>> ReadKeys() override {
        std::vector<PreferenceKey> keys;
        if (!hasTable) return keys;
        // BINARY collation: byte order, the order the memory store lists its keys in too.
        Statement stmt(db, "SELECT key, int_value IS NOT NULL FROM prefs ORDER BY key COLLATE BINARY");
        if (!stmt) return ReadFailed();
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            if (!text) return ReadFailed();
            PreferenceKey k;
            k.key.assign(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
            k.kind = sqlite3_column_int(stmt, 1) ? PreferenceKey::Kind::Int : PreferenceKey::Kind::String;
            keys.push_back(std::move(k));
        }
        if (rc != SQLITE_DONE) return ReadFailed();
        return keys;
    }

    // A key holds either a string or an integer: writing one kind clears the other, as a
    // key/value store with typed values behaves.
    WriteStatus SetString(const std::string& key, const std::string& value) override {
        if (HeldBack()) return WriteStatus::Refused;
        Statement stmt(db,
                       "INSERT INTO prefs(key, text_value, int_value) VALUES(?1, ?2, NULL) "
                       "ON CONFLICT(key) DO UPDATE SET text_value = excluded.text_value, int_value = NULL");
        stmt.Bind(1, key);
        stmt.Bind(2, value);
        return Finish(stmt);
    }

    WriteStatus SetInt(const std::string& key, int64_t value) override {
        if (HeldBack()) return WriteStatus::Refused;
        Statement stmt(db,
                       "INSERT INTO prefs(key, text_value, int_value) VALUES(?1, NULL, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET text_value = NULL, int_value = excluded.int_value");
        stmt.Bind(1, key);
        if (stmt) sqlite3_bind_int64(stmt, 2, value);
        return Finish(stmt);
    }

    WriteStatus DeleteKey(const std::string& key) override {
        if (HeldBack()) return WriteStatus::Refused;
        Statement stmt(db, "DELETE FROM prefs WHERE key = ?1");
        stmt.Bind(1, key);
        return Finish(stmt);
    }

    std::string refusal() const override { return lastRefusal; }

private:
    Error ReadFailed() {
        std::string why = "cannot read " + path + ": " + sqlite3_errmsg(db);
        if (readFailure.empty()) readFailure = why;
        return Fail(why);
    }

    bool HeldBack() {
        if (readFailure.empty()) return false;
        lastRefusal = "writes are held back since a read failed (" + readFailure + ")";
        return true;
    }

    WriteStatus Finish(const Statement& stmt) {
        if (stmt && sqlite3_step(stmt) == SQLITE_DONE) return WriteStatus::Ok;
        lastRefusal = sqlite3_errmsg(db);
        return WriteStatus::Refused;
    }

    sqlite3* db;
    std::string path;
    // A read-only store may open a database the game has not yet given its table: every read
    // then finds no value.
    bool hasTable;
    std::string lastRefusal;
    std::string readFailure;  // the first failed read's reason; empty while every read succeeded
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
    Result<std::optional<std::string>> ReadString(const std::string& key) override {
        auto it = strings.find(key);
        return it == strings.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    Result<std::optional<int64_t>> ReadInt(const std::string& key) override {
        auto it = ints.find(key);
        return it == ints.end() ? std::nullopt : std::optional<int64_t>(it->second);
    }
    Result<std::vector<PreferenceKey>> ReadKeys() override {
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
    return std::unique_ptr<PreferencesStore>(std::make_unique<SqlitePreferences>(db, path, /*withTable=*/true));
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
    // Any database will do, even one without the table yet (reads then find no value); a file
    // that is not a database is an error here rather than an empty store.
    int rc;
    {
        Statement stmt(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'");
        rc = stmt ? sqlite3_step(stmt) : sqlite3_errcode(db);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        std::string why = sqlite3_errmsg(db);
        sqlite3_close(db);
        return Fail("cannot use " + path + ": " + why);
    }
    const bool withTable = rc == SQLITE_ROW;
    return std::unique_ptr<PreferencesStore>(std::make_unique<SqlitePreferences>(db, path, withTable, std::move(quiet)));
}

std::unique_ptr<PreferencesStore> NewMemoryPreferences() { return std::make_unique<MemoryPreferencesImpl>(); }

}  // namespace Engine
