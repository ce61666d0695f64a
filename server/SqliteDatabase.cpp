#include <sqlite3.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/SqlDatabase.h"

namespace VelbrookServer {
namespace {

using Engine::Fail;
using Engine::Result;

// One connection with its prepared statements. Used by one thread at a time.
struct Connection {
    sqlite3* db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements;

    ~Connection() {
        for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
};

class SqliteDatabase final : public SqlDatabase {
public:
    explicit SqliteDatabase(std::string path) : path(std::move(path)) {}

    Result<void> OpenFirst() {
        auto c = OpenConnection();
        if (!c.ok()) return Fail(c.error());
        Release(c.value());
        return {};
    }

    std::string Placeholder(int n) const override { return "?" + std::to_string(n); }
    bool IsPostgres() const override { return false; }

    Result<SqlOutcome> Run(const std::string& sql, const std::vector<SqlValue>& params, SqlAccess access) override {
        auto acquired = Acquire();
        if (!acquired.ok()) return Fail(acquired.error());
        Connection* c = acquired.value();
        Result<SqlOutcome> outcome = Fail("");
        if (access == SqlAccess::Write) {
            // Writers in this process take turns here rather than in SQLite's busy handler,
            // whose sleeps (up to 100 ms) would dominate latency under concurrent increments.
            // Other processes on the same file still wait in the busy handler.
            std::lock_guard lock(writeMutex);
            outcome = Execute(*c, sql, params);
        } else {
            outcome = Execute(*c, sql, params);
        }
        Release(c);
        return outcome;
    }

    Result<void> Migrate(const std::vector<std::string>& scripts) override {
        auto acquired = Acquire();
        if (!acquired.ok()) return Fail(acquired.error());
        Connection* c = acquired.value();
        std::lock_guard lock(writeMutex);
        Result<void> result = MigrateOn(*c, scripts);
        Release(c);
        return result;
    }

    ~SqliteDatabase() override {
        for (Connection* c : idle) delete c;
    }

private:
    Result<void> MigrateOn(Connection& c, const std::vector<std::string>& scripts) {
        char* err = nullptr;
        auto exec = [&](const std::string& sql) -> Result<void> {
            if (sqlite3_exec(c.db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
                std::string message = err ? err : "unknown error";
                sqlite3_free(err);
                sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
                return Fail("sqlite: " + message);
            }
            return {};
        };
        // BEGIN IMMEDIATE: a second process starting at the same time waits, then sees the new
        // version and applies nothing.
        if (auto r = exec("BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);");
            !r.ok())
            return r;
        auto version = Execute(c, "SELECT version FROM schema_version", {});
        if (!version.ok()) {
            (void)exec("ROLLBACK");
            return Fail(version.error());
        }
        int64_t current = version->rows.empty() ? 0 : std::get<int64_t>(version->rows[0][0]);
        for (size_t i = static_cast<size_t>(current); i < scripts.size(); ++i) {
            if (auto r = exec(scripts[i]); !r.ok()) return r;
        }
        std::string stamp = version->rows.empty()
                                ? "INSERT INTO schema_version VALUES (" + std::to_string(scripts.size()) + ")"
                                : "UPDATE schema_version SET version = " + std::to_string(scripts.size());
        if (auto r = exec(stamp + "; COMMIT;"); !r.ok()) return r;
        return {};
    }

    Result<Connection*> OpenConnection() {
        auto c = std::make_unique<Connection>();
        int rc = sqlite3_open_v2(path.c_str(), &c->db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string message = c->db ? sqlite3_errmsg(c->db) : sqlite3_errstr(rc);
            return Fail("sqlite: cannot open " + path + ": " + message);
        }
        sqlite3_busy_timeout(c->db, 5000);
        // WAL with synchronous=NORMAL: a commit has reached the operating system when it returns,
        // so it survives a crash of the process (not necessarily a power loss).
        const char* pragmas = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;";
        char* err = nullptr;
        if (sqlite3_exec(c->db, pragmas, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string message = err ? err : "unknown error";
            sqlite3_free(err);
            return Fail("sqlite: " + path + ": " + message);
        }
        return c.release();
    }

    Result<Connection*> Acquire() {
        {
            std::lock_guard lock(poolMutex);
            if (!idle.empty()) {
                Connection* c = idle.back();
                idle.pop_back();
                return c;
            }
        }
        return OpenConnection();
    }

    void Release(Connection* c) {
        std::lock_guard lock(poolMutex);
        idle.push_back(c);
    }

    static Result<SqlOutcome> Execute(Connection& c, const std::string& sql, const std::vector<SqlValue>& params) {
        sqlite3_stmt* stmt = nullptr;
        if (auto it = c.statements.find(sql); it != c.statements.end()) {
            stmt = it->second;
        } else {
            if (sqlite3_prepare_v3(c.db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
                return Fail(std::string("sqlite: ") + sqlite3_errmsg(c.db));
            c.statements.emplace(sql, stmt);
        }
        for (size_t i = 0; i < params.size(); ++i) {
            int index = static_cast<int>(i + 1);
            const SqlValue& p = params[i];
            if (std::holds_alternative<int64_t>(p)) {
                sqlite3_bind_int64(stmt, index, std::get<int64_t>(p));
            } else if (std::holds_alternative<std::string>(p)) {
                const std::string& s = std::get<std::string>(p);
                sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(stmt, index);
            }
        }
        SqlOutcome outcome;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            SqlRow row;
            int n = sqlite3_column_count(stmt);
            row.reserve(n);
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                    case SQLITE_NULL: row.emplace_back(std::monostate{}); break;
                    case SQLITE_INTEGER: row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(stmt, i))); break;
                    default: {
                        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                        row.emplace_back(std::string(text, sqlite3_column_bytes(stmt, i)));
                    }
                }
            }
            outcome.rows.push_back(std::move(row));
        }
        int extended = sqlite3_extended_errcode(c.db);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc == SQLITE_DONE) return outcome;
        if (extended == SQLITE_CONSTRAINT_PRIMARYKEY || extended == SQLITE_CONSTRAINT_UNIQUE) {
            outcome.rows.clear();
            outcome.uniqueViolation = true;
            return outcome;
        }
        return Fail(std::string("sqlite: ") + sqlite3_errstr(extended));
    }

    std::string path;
    std::mutex poolMutex;
    std::vector<Connection*> idle;
    std::mutex writeMutex;
};

}  // namespace

Engine::Result<std::unique_ptr<SqlDatabase>> OpenSqliteDatabase(const std::string& path) {
    auto db = std::make_unique<SqliteDatabase>(path);
    if (auto r = db->OpenFirst(); !r.ok()) return Engine::Fail(r.error());
    return std::unique_ptr<SqlDatabase>(std::move(db));
}

}  // namespace VelbrookServer
