#include <sched.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/SqlDatabase.h"
#include "server/Store.h"

namespace VelbrookServer {
namespace {

using Engine::Fail;
using Engine::Result;

// The write-ahead log is started over once it holds this many frames (a frame is one 4 KiB page
// plus 24 bytes): a log file of about 34 MB. Under a steady stream of increments the log grows by
// 10 to 15 thousand frames a second, so this is about two restarts a second. Each restart holds
// writers back for one batch and the copy of what arrived during it, not for the whole log (see
// Checkpoints), so a larger bound buys fewer pauses without making them longer; it costs disk
// space only.
constexpr int kRestartFrames = 8192;
// The log file is cut back to this size after a restart (journal_size_limit). Above the bound so
// that restarts overwrite blocks already allocated instead of truncating and growing the file
// again each time; the cut only happens after the log overshot (a checkpoint was held up).
constexpr int64_t kLogSizeLimitBytes = 2LL * kRestartFrames * (4096 + 24);
// Catching up outside the batch slot stops once one pass copied no more than this many frames.
constexpr int kTailFrames = 256;
constexpr int kCatchUpPasses = 8;
constexpr auto kCheckpointInterval = std::chrono::milliseconds(100);
// Read connections are opened as threads need them, up to the bound the server gives (its worker
// threads: a thread holds at most one at a time, so none waits for another to give one back)
// and at most kReadersPerCpu for each CPU the process may run on. Each costs about 120 KiB (a
// page cache of up to cache_size, emptied whenever another connection committed, a lookaside
// buffer, prepared statements). A wait for a hand-over costs a context switch on both sides: with
// two per core and 64 busy threads on 15 cores, that hand-over and the lock around the pool took
// two fifths of the server's time on the query route. But read transactions far beyond the CPUs
// only contend on SQLite's shared-memory locks (on 2 CPUs, 64 at once gave a p99 of 1.3 s).
constexpr int kMinReaders = 1;
constexpr int kMaxReaders = 1024;
constexpr int kReadersPerCpu = 4;
constexpr int kFewestReaders = 8;

int CpusToRunOn() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}
// Prepared statements kept per connection. The query route builds its SQL from the client's keys,
// so the set of texts is open-ended; past this many the cache starts over.
constexpr size_t kMaxStatements = 64;

// One connection with its prepared statements. Used by one thread at a time.
struct Connection {
    sqlite3* db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements;

    void DropStatements() {
        for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
        statements.clear();
    }
    ~Connection() {
        DropStatements();
        sqlite3_close(db);
    }
};

// Which SQLite failures pass by themselves: answered 503, not 500.
bool IsPassing(int extended) {
    switch (extended & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_NOMEM:
        case SQLITE_PROTOCOL: return true;
        default: return false;
    }
}

Engine::Error SqliteFailure(int extended) {
    std::string why = std::string("sqlite: ") + sqlite3_errstr(extended);
    return IsPassing(extended) ? Unavailable(why) : Fail(why);
}

// Idle read connections, taken and given back without a lock: each slot holds one or nothing,
// and a thread looks first at the slot it used last, so threads rarely touch the same cache
// line. Only a thread that finds every slot empty while all connections are open sleeps (it
// cannot happen while the bound is at least the number of threads).
class ReaderPool {
public:
    explicit ReaderPool(int size) : slots(static_cast<size_t>(size)) {}

    size_t Size() const { return slots.size(); }

    // An idle connection, or nullptr when there is none.
    Connection* TryTake(size_t& hint) {
        size_t n = slots.size();
        for (size_t i = 0; i < n; ++i) {
            size_t at = (hint + i) % n;
            Slot& slot = slots[at];
            if (slot.c.load(std::memory_order_relaxed) == nullptr) continue;
            if (Connection* c = slot.c.exchange(nullptr, std::memory_order_acquire)) {
                hint = at;
                return c;
            }
        }
        return nullptr;
    }

    // Blocks until a connection is given back.
    Connection* Take(size_t& hint) {
        std::unique_lock lock(mutex);
        waiting.fetch_add(1, std::memory_order_seq_cst);
        std::atomic_thread_fence(std::memory_order_seq_cst);  // the slots are read after the count
        Connection* c;
        while ((c = TryTake(hint)) == nullptr) given.wait(lock);
        waiting.fetch_sub(1, std::memory_order_relaxed);
        return c;
    }

    void Give(Connection* c, size_t hint) {
        size_t n = slots.size();
        for (size_t i = 0;; ++i) {
            Connection* empty = nullptr;
            if (slots[(hint + i) % n].c.compare_exchange_strong(empty, c, std::memory_order_seq_cst)) break;
        }
        // A waiter counts itself before it looks at the slots, and this looks after the store:
        // one of the two sees the other.
        if (waiting.load(std::memory_order_seq_cst) > 0) {
            { std::lock_guard lock(mutex); }
            given.notify_one();
        }
    }

private:
    struct alignas(64) Slot {
        std::atomic<Connection*> c{nullptr};
    };
    std::vector<Slot> slots;
    std::atomic<int> waiting{0};
    std::mutex mutex;
    std::condition_variable given;
};

// Distinct pools get distinct numbers, so that a thread's memory of one never applies to
// another that happens to reuse its address.
std::atomic<uint64_t> nextPoolId{1};

struct ThreadReaderHint {
    uint64_t pool = 0;
    size_t slot = 0;
};
thread_local ThreadReaderHint readerHint;
std::atomic<size_t> nextThreadSlot{0};

class SqliteDatabase final : public SqlDatabase {
public:
    SqliteDatabase(std::string path, int readers, int64_t timeoutMs)
        : path(std::move(path)),
          timeoutMs(timeoutMs),
          pool(std::clamp(std::min(readers, std::max(kFewestReaders, kReadersPerCpu * CpusToRunOn())), kMinReaders,
                          kMaxReaders)),
          poolId(nextPoolId.fetch_add(1)) {}

    Result<void> OpenFirst() {
        auto w = OpenConnection();
        if (!w.ok()) return Fail(w.error());
        writer.reset(w.value());
        auto checkpointConnection = OpenConnection();
        if (!checkpointConnection.ok()) return Fail(checkpointConnection.error());
        checkpointDb.reset(checkpointConnection.value());
        // The restart runs while this process's writers wait (see Checkpoints), so it waits for
        // readers in flight by yielding briefly, and gives up after a few milliseconds rather
        // than hold the writers up behind a reader that does not finish (one in another process);
        // the next round tries again.
        sqlite3_busy_handler(
            checkpointDb->db,
            [](void*, int attempts) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                return attempts < 40 ? 1 : 0;
            },
            nullptr);
        checkpointer = std::thread([this] { Checkpoints(); });
        return {};
    }

    // Moves the write-ahead log into the database file ten times a second with PASSIVE
    // checkpoints, which never wait for readers or writers. Under steady reads and writes the log
    // is never free to start over by itself and grows without end (half a gigabyte in ten seconds
    // of increments), so past kRestartFrames it is restarted. A RESTART checkpoint holds the write
    // lock while it copies the frames not yet copied and syncs the log and the database, and that
    // sync costs in proportion to what was written since the last one (tens of milliseconds for a
    // quarter second of increments). So the frames are first copied by further PASSIVE passes,
    // each copying what arrived during the previous one, until a pass finds little; only then does
    // it take the batch slot (ahead of waiting leaders) and RESTART, which then copies and syncs
    // about one batch and waits for the readers in flight: writers pause for about a millisecond.
    void Checkpoints() {
        std::unique_lock lock(checkpointMutex);
        while (!checkpointStop) {
            checkpointWake.wait_for(lock, kCheckpointInterval);
            if (checkpointStop) break;
            lock.unlock();
            CheckpointRound();
            lock.lock();
        }
    }

    void CheckpointRound() {
        int logFrames = 0;
        int copied = 0;
        sqlite3_wal_checkpoint_v2(checkpointDb->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
        if (logFrames <= kRestartFrames) return;
        for (int pass = 0; pass < kCatchUpPasses; ++pass) {
            int before = copied;
            sqlite3_wal_checkpoint_v2(checkpointDb->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
            // copied < before: another process restarted the log meanwhile.
            if (copied - before <= kTailFrames) break;
        }
        TakeBatchSlot(true);
        // SQLITE_BUSY (a reader did not finish in time) leaves the log as it is, to be restarted
        // in a later round.
        sqlite3_wal_checkpoint_v2(checkpointDb->db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        ReleaseBatchSlot();
    }

    std::string Placeholder(int n) const override { return "?" + std::to_string(n); }
    bool IsPostgres() const override { return false; }

    Result<SqlOutcome> Run(const std::string& sql, const std::vector<SqlValue>& params, SqlAccess access) override {
        if (access == SqlAccess::Write) {
            WriteJob job;
            job.sql = &sql;
            job.params = &params;
            return Write(job);
        }
        size_t& hint = HintSlot();
        auto acquired = AcquireReader(hint);
        if (!acquired.ok()) return Fail(acquired.error());
        Connection* c = acquired.value();
        Result<SqlOutcome> outcome = Execute(*c, sql, params);
        pool.Give(c, hint);
        return outcome;
    }

    Result<SqlOutcome> Transact(const std::function<Result<SqlOutcome>(const SqlStep&)>& body) override {
        WriteJob job;
        job.body = &body;
        return Write(job);
    }

    Result<void> Migrate(const std::vector<std::string>& scripts) override {
        TakeBatchSlot(false);
        Result<void> result = MigrateOn(*writer, scripts);
        ReleaseBatchSlot();
        return result;
    }

    ~SqliteDatabase() override {
        {
            std::lock_guard lock(checkpointMutex);
            checkpointStop = true;
        }
        checkpointWake.notify_all();
        if (checkpointer.joinable()) checkpointer.join();
        // Every connection is idle: no call is in flight when the database is destroyed.
        size_t hint = 0;
        while (Connection* c = pool.TryTake(hint)) delete c;
    }

private:
    // A statement, or a transaction's body (see Transact).
    struct WriteJob {
        const std::string* sql = nullptr;
        const std::vector<SqlValue>* params = nullptr;
        const std::function<Result<SqlOutcome>(const SqlStep&)>* body = nullptr;
        Result<SqlOutcome> outcome = Fail("not run");
        bool done = false;
        bool lead = false;  // this job's thread runs the next batch
        std::condition_variable wake;
    };

    // The batch slot: whoever holds it is the only user of the writer connection, and the only
    // one in this process writing to the file. priority: taken before any waiting leader (the
    // checkpointer, whose hold is short and which would otherwise lose the race to the writers
    // woken with it, again and again, while the log grows).
    void TakeBatchSlot(bool priority) {
        std::unique_lock lock(writeMutex);
        if (priority) ++prioritySlotWaiters;
        batchDone.wait(lock, [&] { return !batchRunning && (priority || prioritySlotWaiters == 0); });
        if (priority) --prioritySlotWaiters;
        batchRunning = true;
    }

    void ReleaseBatchSlot() {
        {
            std::lock_guard lock(writeMutex);
            HandOver();
        }
        batchDone.notify_all();
    }

    // With writeMutex held, after a batch or a slot holder's turn: the writer queued first leads
    // the next batch, unless the queue is empty or a priority holder waits for the slot. Only
    // that one thread is woken, not every waiting writer.
    void HandOver() {
        if (writeQueue.empty() || prioritySlotWaiters > 0) {
            batchRunning = false;
            batchDone.notify_all();
            return;
        }
        WriteJob* next = writeQueue.front();
        next->lead = true;
        next->wake.notify_one();
    }

    // Group commit. Writers in this process queue their statement; whoever finds the batch slot
    // free becomes the leader and runs everything queued in one transaction on the writer
    // connection, each statement with its own result (SQLite undoes a failed statement alone).
    // Nobody is answered before the COMMIT has returned, so every acknowledged write is durable.
    // This replaces one commit and one lock hand-over per increment, and SQLite's busy-handler
    // sleeps, with one per batch. Other processes on the same file still wait in the busy
    // handler. A waiting writer holds no connection: the batch's size is bounded by the worker
    // threads, not by the read pool.
    // Each waiting writer sleeps on its own condition and is woken once: when its batch has
    // committed, or when it is to lead the next one.
    Result<SqlOutcome> Write(WriteJob& job) {
        std::unique_lock lock(writeMutex);
        writeQueue.push_back(&job);
        if (batchRunning || prioritySlotWaiters > 0) {
            job.wake.wait(lock, [&] { return job.done || job.lead; });
            if (job.done) return std::move(job.outcome);
        }
        batchRunning = true;
        std::vector<WriteJob*> batch;
        batch.swap(writeQueue);
        lock.unlock();
        RunBatch(*writer, batch);
        lock.lock();
        for (WriteJob* j : batch) {
            j->done = true;
            // Under the mutex: a waiter's job lives on its stack until it sees `done`.
            if (j != &job) j->wake.notify_one();
        }
        HandOver();
        return std::move(job.outcome);
    }

    // A transaction's body runs inside the batch's transaction, without a savepoint of its own
    // (one costs as much as a small statement): see SqlDatabase::Transact.
    static Result<SqlOutcome> RunJob(Connection& c, WriteJob& job) {
        if (!job.body) return Execute(c, *job.sql, *job.params);
        return (*job.body)(
            [&c](const std::string& sql, const std::vector<SqlValue>& params) { return Execute(c, sql, params); });
    }

    static void RunBatch(Connection& c, std::vector<WriteJob*>& batch) {
        if (batch.size() == 1 && !batch[0]->body) {
            batch[0]->outcome = Execute(c, *batch[0]->sql, *batch[0]->params);
            return;
        }
        if (auto begun = Execute(c, "BEGIN IMMEDIATE", {}); !begun.ok()) {
            for (WriteJob* j : batch) j->outcome = Fail(begun.error());
            return;
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            batch[i]->outcome = RunJob(c, *batch[i]);
            if (sqlite3_get_autocommit(c.db)) {
                // The error (disk full, I/O) rolled the whole transaction back: nothing of the
                // batch was written.
                Result<SqlOutcome> why = batch[i]->outcome.ok() ? Unavailable("sqlite: transaction rolled back")
                                                                : Fail(batch[i]->outcome.error());
                for (WriteJob* j : batch) j->outcome = Fail(why.error());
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
        return ApplyMigrations(
            exec, [&] { return Execute(c, "SELECT version FROM schema_version", {}); },
            "BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);", scripts);
    }

    Result<Connection*> OpenConnection() {
        auto c = std::make_unique<Connection>();
        int rc = sqlite3_open_v2(path.c_str(), &c->db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string message = c->db ? sqlite3_errmsg(c->db) : sqlite3_errstr(rc);
            return Unavailable("sqlite: cannot open " + path + ": " + message);
        }
        // Another process holding the write lock longer than this makes the call fail (503).
        sqlite3_busy_timeout(c->db, static_cast<int>(std::clamp<int64_t>(timeoutMs, 1, 1 << 30)));
        // WAL with synchronous=NORMAL: a commit has reached the operating system when it returns,
        // so it survives a crash of the process (not necessarily a power loss).
        // Checkpoints (which fsync) run on their own thread, not inside a request's commit.
        std::string pragmas =
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; PRAGMA wal_autocheckpoint=0;"
            "PRAGMA journal_size_limit=" +
            std::to_string(kLogSizeLimitBytes) + "; PRAGMA cache_size=-1024;";
        char* err = nullptr;
        if (sqlite3_exec(c->db, pragmas.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string message = err ? err : "unknown error";
            sqlite3_free(err);
            return Fail("sqlite: " + path + ": " + message);
        }
        return c.release();
    }

    // The slot this thread looks at first in this pool; threads are spread over the slots.
    size_t& HintSlot() {
        if (readerHint.pool != poolId) {
            readerHint.pool = poolId;
            readerHint.slot = nextThreadSlot.fetch_add(1, std::memory_order_relaxed) % pool.Size();
        }
        return readerHint.slot;
    }

    Result<Connection*> AcquireReader(size_t& hint) {
        if (Connection* c = pool.TryTake(hint)) return c;
        int open = readers.load(std::memory_order_relaxed);
        while (open < static_cast<int>(pool.Size())) {
            if (!readers.compare_exchange_weak(open, open + 1, std::memory_order_relaxed)) continue;
            auto opened = OpenConnection();
            if (!opened.ok()) readers.fetch_sub(1, std::memory_order_relaxed);
            return opened;
        }
        return pool.Take(hint);
    }

    static Result<SqlOutcome> Execute(Connection& c, const std::string& sql, const std::vector<SqlValue>& params) {
        sqlite3_stmt* stmt = nullptr;
        if (auto it = c.statements.find(sql); it != c.statements.end()) {
            stmt = it->second;
        } else {
            if (c.statements.size() >= kMaxStatements) c.DropStatements();
            if (int rc = sqlite3_prepare_v3(c.db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
                rc != SQLITE_OK) {
                int extended = sqlite3_extended_errcode(c.db);
                if (IsPassing(extended)) return SqliteFailure(extended);
                return Fail(std::string("sqlite: ") + sqlite3_errmsg(c.db));
            }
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
        return SqliteFailure(extended);
    }

    std::string path;
    int64_t timeoutMs;
    ReaderPool pool;
    uint64_t poolId;
    std::atomic<int> readers{0};  // read connections open, idle or in use
    std::unique_ptr<Connection> writer;  // used only by the holder of the batch slot
    std::unique_ptr<Connection> checkpointDb;  // used only by the checkpointer thread
    std::mutex writeMutex;  // guards writeQueue, batchRunning and prioritySlotWaiters
    std::condition_variable batchDone;
    std::vector<WriteJob*> writeQueue;
    bool batchRunning = false;
    int prioritySlotWaiters = 0;
    std::thread checkpointer;
    std::mutex checkpointMutex;
    std::condition_variable checkpointWake;
    bool checkpointStop = false;
};

}  // namespace

Engine::Result<std::unique_ptr<SqlDatabase>> OpenSqliteDatabase(const std::string& path, int readers,
                                                                 int64_t timeoutMs) {
    auto db = std::make_unique<SqliteDatabase>(path, readers, timeoutMs);
    if (auto r = db->OpenFirst(); !r.ok()) return Engine::Fail(r.error());
    return std::unique_ptr<SqlDatabase>(std::move(db));
}

}  // namespace VelbrookServer
