#pragma once
// The little that SqlStore needs from a SQL engine: run one statement with bound parameters.
// SQLite and PostgreSQL both speak the statements SqlStore writes (RETURNING, ON CONFLICT,
// IS DISTINCT FROM, CAST(.. AS BIGINT)); only the placeholders and the schema scripts differ.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Result.h"

namespace VelbrookServer {

using SqlValue = std::variant<std::monostate, int64_t, std::string>;  // monostate: NULL
using SqlRow = std::vector<SqlValue>;

enum class SqlAccess { Read, Write };

struct SqlOutcome {
    std::vector<SqlRow> rows;
    bool uniqueViolation = false;  // the statement broke a unique constraint and changed nothing
};

class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;

    // Placeholder for parameter number n (from 1): "?n" or "$n".
    virtual std::string Placeholder(int n) const = 0;

    // One statement, its own transaction. Integer columns come back as int64_t, text as string.
    // Thread-safe.
    virtual Engine::Result<SqlOutcome> Run(const std::string& sql, const std::vector<SqlValue>& params,
                                           SqlAccess access) = 0;

    // Writes of one transaction: `body` runs statements through `step`, one after another on one
    // connection, and decides from each outcome what comes next; they commit together. A failed
    // statement changes nothing, but the statements before it in `body` may be kept (SQLite runs
    // `body` inside a batch of other writers' statements), so `body` orders them such that
    // stopping after any one of them is harmless. Returns what `body` returned. Thread-safe.
    using SqlStep = std::function<Engine::Result<SqlOutcome>(const std::string&, const std::vector<SqlValue>&)>;
    virtual Engine::Result<SqlOutcome> Transact(const std::function<Engine::Result<SqlOutcome>(const SqlStep&)>& body) = 0;

    // Brings the schema to the newest version: scripts[i] moves it from version i to i + 1.
    // Safe when several processes start at once.
    virtual Engine::Result<void> Migrate(const std::vector<std::string>& scripts) = 0;

    virtual bool IsPostgres() const = 0;
};

// The schema migration both engines share, inside the transaction that `begin` opens (it must
// also make a second process that starts at the same time wait): reads the applied version,
// runs the scripts after it, stamps the new version and commits. `exec` runs a statement and
// rolls back on failure; `readVersion` reads the schema_version table's rows.
template <class Exec, class ReadVersion>
Engine::Result<void> ApplyMigrations(Exec&& exec, ReadVersion&& readVersion, const std::string& begin,
                                     const std::vector<std::string>& scripts) {
    if (auto r = exec(begin); !r.ok()) return r;
    Engine::Result<SqlOutcome> version = readVersion();
    if (!version.ok()) {
        (void)exec("ROLLBACK");
        return Engine::Fail(version.error());
    }
    int64_t current = version->rows.empty() ? 0 : std::get<int64_t>(version->rows[0][0]);
    for (size_t i = static_cast<size_t>(current); i < scripts.size(); ++i)
        if (auto r = exec(scripts[i]); !r.ok()) return r;
    std::string stamp = version->rows.empty()
                            ? "INSERT INTO schema_version VALUES (" + std::to_string(scripts.size()) + ")"
                            : "UPDATE schema_version SET version = " + std::to_string(scripts.size());
    return exec(stamp + "; COMMIT;");
}

// path: a file name; the folder must exist. readers: read connections at most. timeoutMs: how long a statement may wait for a lock held by
// another process.
Engine::Result<std::unique_ptr<SqlDatabase>> OpenSqliteDatabase(const std::string& path, int readers,
                                                                 int64_t timeoutMs);
// url: a libpq connection URL. connections: the pool size. timeoutMs: the deadline of a connect
// and of each statement, including the wait for a free connection.
Engine::Result<std::unique_ptr<SqlDatabase>> OpenPostgresDatabase(const std::string& url, int connections,
                                                                   int64_t timeoutMs);

}  // namespace VelbrookServer
