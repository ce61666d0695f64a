#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/SqlDatabase.h"

namespace VelbrookServer {
namespace {

using Engine::Fail;
using Engine::Result;

constexpr int kRestartFrames = 2000;  // pages of 4 KiB: about 8 MB of write-ahead log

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
        auto checkpointConnection = OpenConnection();
        if (!checkpointConnection.ok()) return Fail(checkpointConnection.error());
        // Waits for readers by yielding briefly instead of the default sleeps of 1 to 100 ms.
        sqlite3_busy_handler(
            checkpointConnection.value()->db,
            [](void*, int attempts) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                return attempts < 100000 ? 1 : 0;
            },
            nullptr);
        checkpointer = std::thread([this, cc = checkpointConnection.value()] { Checkpoints(cc); });
        return {};
    }

    // Moves the write-ahead log into the database file a few times a second. PASSIVE never waits
    // for readers or writers, so requests do not stall on it; the log only grows while a
    // checkpoint cannot finish, and the next one catches up.
    void Checkpoints(Connection* c) {
        std::unique_lock lock(checkpointMutex);
        while (!checkpointStop) {
            checkpointWake.wait_for(lock, std::chrono::milliseconds(250));
            int logFrames = 0;
            int copied = 0;
            sqlite3_wal_checkpoint_v2(c->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
            // Under steady reads and writes the log never becomes free to start over, and grows
            // without end (half a gigabyte in ten seconds of increments). RESTART starts it over:
            // it takes the batch slot, so this process's writers queue up (and then commit as one
            // batch) instead of sleeping in SQLite's busy handler, and it waits only for the
            // readers in flight (well under a millisecond each). journal_size_limit then shrinks
            // the file.
            if (logFrames > kRestartFrames) {
                lock.unlock();
                {
                    std::unique_lock write(writeMutex);
                    batchDone.wait(write, [this] { return !batchRunning; });
                    batchRunning = true;
                }
                sqlite3_wal_checkpoint_v2(c->db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
                {
                    std::lock_guard write(writeMutex);
                    batchRunning = false;
                }
                batchDone.notify_all();
                lock.lock();
            }
        }
        delete c;
    }

    std::string Placeholder(int n) const override { return "?" + std::to_string(n); }
    bool IsPostgres() const override { return false; }

    Result<SqlOutcome> Run(const std::string& sql, const std::vector<SqlValue>& params, SqlAccess access) override {
        auto acquired = Acquire();
        if (!acquired.ok()) return Fail(acquired.error());
        Connection* c = acquired.value();
        Result<SqlOutcome> outcome = Fail("");
        if (access == SqlAccess::Write) {
            outcome = Write(*c, sql, params);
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
        {
            std::lock_guard lock(checkpointMutex);
            checkpointStop = true;
        }
        checkpointWake.notify_all();
        if (checkpointer.joinable()) checkpointer.join();
        for (Connection* c : idle) delete c;
    }

private:
    struct WriteJob {
        const std::string* sql;
        const std::vector<SqlValue>* params;
        Result<SqlOutcome> outcome = Fail("not run");
        bool done = false;
    };

    // Group commit. Writers in this process queue their statement; whoever finds no batch running
    // becomes the leader and runs everything queued in one transaction, each statement with its
    // own result (SQLite undoes a failed statement alone). Nobody is answered before the COMMIT
    // has returned, so every acknowledged write is durable. This replaces one commit and one lock
    // hand-over per increment, and SQLite's busy-handler sleeps, with one per batch. Other
    // processes on the same file still wait in the busy handler.
    Result<SqlOutcome> Write(Connection& c, const std::string& sql, const std::vector<SqlValue>& params) {
        WriteJob job{&sql, &params};
        std::unique_lock lock(writeMutex);
        writeQueue.push_back(&job);
        while (!job.done) {
            if (batchRunning) {
                batchDone.wait(lock);
                continue;
            }
            batchRunning = true;
            std::vector<WriteJob*> batch;
            batch.swap(writeQueue);
            lock.unlock();
            RunBatch(c, batch);
            lock.lock();
            for (WriteJob* j : batch) j->done = true;
            batchRunning = false;
            batchDone.notify_all();
        }
        return std::move(job.outcome);
    }

    static void RunBatch(Connection& c, std::vector<WriteJob*>& batch) {
        if (batch.size() == 1) {
            batch[0]->outcome = Execute(c, *batch[0]->sql, *batch[0]->params);
            return;
        }
        if (auto begun = Execute(c, "BEGIN IMMEDIATE", {}); !begun.ok()) {
            for (WriteJob* j : batch) j->outcome = Fail(begun.error());
            return;
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            batch[i]->outcome = Execute(c, *batch[i]->sql, *batch[i]->params);
            if (sqlite3_get_autocommit(c.db)) {
                // The error (disk full, I/O) rolled the whole transaction back: nothing of the
                // batch was written.
                std::string why = batch[i]->outcome.ok() ? "transaction rolled back" : batch[i]->outcome.error();
                for (WriteJob* j : batch) j->outcome = Fail(why);
                return;
            }
        }
        if (auto committed = Execute(c, "COMMIT", {}); !committed.ok()) {
            (void)Execute(c, "ROLLBACK", {});
            for (WriteJob* j : batch) j->outcome = Fail(committed.error());
        }
    }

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
        // Checkpoints (which fsync) run on their own thread, not inside a request's commit.
        const char* pragmas =
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; PRAGMA wal_autocheckpoint=0;"
            "PRAGMA journal_size_limit=8388608; PRAGMA cache_size=-1024;";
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
    std::mutex writeMutex;  // guards writeQueue and batchRunning; also taken by Migrate
    std::condition_variable batchDone;
    std::vector<WriteJob*> writeQueue;
    bool batchRunning = false;
    std::thread checkpointer;
    std::mutex checkpointMutex;
    std::condition_variable checkpointWake;
    bool checkpointStop = false;
};

}  // namespace

Engine::Result<std::unique_ptr<SqlDatabase>> OpenSqliteDatabase(const std::string& path) {
    auto db = std::make_unique<SqliteDatabase>(path);
    if (auto r = db->OpenFirst(); !r.ok()) return Engine::Fail(r.error());
    return std::unique_ptr<SqlDatabase>(std::move(db));
}

}  // namespace VelbrookServer
