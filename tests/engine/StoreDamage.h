#pragma once
// A profile's prefs.sqlite as a failing disk leaves it, for the tests of the store, the game and
// velbrook-save: a page damaged in the middle of the file, and the file's bytes to compare
// before and after.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace StoreDamage {

inline std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Overwrites the start of a page of `object` (the table "prefs", or its key index
// "sqlite_autoindex_prefs_1") of the given kind: "leaf", the b-tree page of its rows or keys,
// or "overflow", the first continuation page of a long value, whose link to the next one goes
// (the damage is found only when the value goes on past that page: over the last page it is a
// changed value, as SQLite keeps no checksums) — as a bad sector or a torn write does. Page 1, the schema, stays whole, so the file still opens; every read that reaches the
// page fails as malformed. The database must be closed, with its WAL folded back.
inline void DamagePageOf(const std::filesystem::path& file, const std::string& object, const std::string& kind = "leaf") {
    if (std::filesystem::exists(file.string() + "-wal")) throw std::runtime_error(file.string() + " still has its WAL");
    sqlite3* db = nullptr;
    long pageSize = 0, page = 0;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        const char* sql =
            "SELECT (SELECT page_size FROM pragma_page_size), pageno FROM dbstat "
            "WHERE name = ?1 AND pagetype = ?2 ORDER BY pageno LIMIT 1";
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, object.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, kind.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                pageSize = sqlite3_column_int(stmt, 0);
                page = sqlite3_column_int(stmt, 1);
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    if (pageSize <= 0 || page < 2) throw std::runtime_error(file.string() + " has no " + kind + " page of " + object);
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp((page - 1) * pageSize);
    const char garbage[12] = {'\x55', '\x00', '\x7f', '\x13', '\xee', '\x01', '\x40', '\x99', '\x00', '\xff', '\x02', '\x31'};
    f.write(garbage, sizeof garbage);
    if (!f.flush()) throw std::runtime_error("cannot damage " + file.string());
}

}  // namespace StoreDamage
