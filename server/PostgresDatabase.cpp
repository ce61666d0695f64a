/*
 * Runs SQL on PostgreSQL through libpq, using a bounded pool of connections shared by the calling
 * threads. A call takes a connection from the pool, sends its statements as prepared ones, waits
 * on the socket up to a deadline and hands the connection back, even after a failure. A broken
 * connection goes back empty and is connected again by the next statement that uses it. The mutex
 * guards only the pool's bookkeeping; connecting and querying happen outside it, on a connection
 * that one caller holds alone. Errors that may pass by themselves are kept apart from lasting
 * ones.
 */
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/SqlDatabase.h"
#include "server/Store.h"

namespace VelbrookServer {
namespace {

using Clock = std::chrono::steady_clock;
using Engine::Fail;
using Engine::Result;

// Columns of these three types become int64_t in a row; all others stay text. So count(*), a
// bigint, arrives as a number, while sum() over a bigint column is numeric and arrives as a
// string.
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt4Oid = 23;
constexpr Oid kInt2Oid = 21;

// The server cancels a statement after the deadline (statement_timeout) and the connection stays
// usable. The client gives it this much longer before it gives up on the connection itself: a
// server that is stopped, or a network that drops packets, answers nothing at all.
constexpr auto kClientGrace = std::chrono::milliseconds(1000);
// After a failed connect, further connects wait this long: meanwhile requests fail at once
// instead of each waiting for its own connect to time out.
constexpr auto kReconnectPause = std::chrono::milliseconds(1000);
// TCP keepalives on idle pool connections notice a server machine that went away.
constexpr const char* kKeepaliveIdleSeconds = "30";
// With 30 seconds idle and 3 probes 10 seconds apart, a silent peer is noticed after about 30 + 3
// * 10 = 60 seconds.
constexpr const char* kKeepaliveIntervalSeconds = "10";
constexpr const char* kKeepaliveCount = "3";

// One pool slot, which outlives the sessions it holds. It owns conn, so a copy would finish the
// same session twice: pass it by reference or pointer.
struct Connection {
    PGconn* conn = nullptr;  // nullptr: to be (re)connected
    std::unordered_map<std::string, std::string> prepared;  // SQL text -> statement name

    // Prepared statements live in the server session, so the names must go with it; a name kept
    // past this point would refer to a statement the new session does not have. PQfinish accepts
    // nullptr, so dropping twice is harmless.
    void Drop() {
        PQfinish(conn);
        conn = nullptr;
        prepared.clear();
    }
    ~Connection() { PQfinish(conn); }
};

// Copies the text out of conn, so call it before Drop(), which frees the buffer behind
// PQerrorMessage. conn is nullptr when libpq could not allocate the connection object.
std::string ErrorOf(PGconn* conn) {
    std::string message = conn ? PQerrorMessage(conn) : "out of memory";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return "postgres: " + message;
}

// Which errors pass by themselves (SQLSTATE classes and codes): answered 503, not 500.
bool IsPassing(const char* state) {
    // Errors that libpq raises itself carry no SQLSTATE; Failure() then decides by the state of
    // the connection. With a code, "53300" passes through its class "53", while "23505" matches
    // nothing and counts as lasting.
    if (!state) return false;
    std::string s = state;
    const std::string cls = s.substr(0, 2);
    return cls == "08"       // connection exception
           || cls == "53"    // insufficient resources: disk full, out of memory, too many connections
           || cls == "58"    // system error: I/O
           || s == "57014"   // query cancelled: statement_timeout
           || s == "57P01" || s == "57P02" || s == "57P03"  // shutting down, starting up
           || s == "40001" || s == "40P01"                   // serialization failure, deadlock
           || s == "55P03"                                   // lock not available
           || s == "25006";  // read-only transaction: a standby that was not promoted yet
}

class PostgresDatabase final : public SqlDatabase {
public:
    // Both limits are raised to at least 1: a pool of 0 could never hand out a connection, and a
    // statement_timeout of 0 would switch the server's limit off.
    PostgresDatabase(std::string url, int size, int64_t timeoutMs)
        : url(std::move(url)),
          size(size < 1 ? 1 : size),
          timeout(std::chrono::milliseconds(std::max<int64_t>(1, timeoutMs))) {}

    // Frees only what is in the pool, so every call must have returned its connection before the
    // database is destroyed.
    ~PostgresDatabase() override {
        for (Connection* c : idle) delete c;
    }

    // Connects eagerly, so that a wrong URL or an unreachable server shows at start-up. The other
    // connections are made on demand by Acquire() and Execute().
    Result<void> OpenFirst() {
        auto c = std::make_unique<Connection>();
        if (auto r = Connect(*c); !r.ok()) return r;
        std::lock_guard lock(poolMutex);
        idle.push_back(c.release());
        ++opened;
        return {};
    }

    std::string Placeholder(int n) const override { return "$" + std::to_string(n); }
    bool IsPostgres() const override { return true; }

    Result<SqlOutcome> Run(const std::string& sql, const std::vector<SqlValue>& params, SqlAccess access) override {
        auto deadline = Clock::now() + timeout;
        auto acquired = Acquire(deadline);
        if (!acquired.ok()) return Fail(acquired.error());
        Connection* c = acquired.value();
        Result<SqlOutcome> outcome = Execute(*c, sql, params, deadline);
        // A null conn is the sign of a break, since an ordinary SQL error leaves the connection
        // open and is not retried. If the first attempt failed in connecting, the retry normally
        // meets the reconnect pause and fails at once. It gets no extra time: the deadline stays
        // the same.
        if (!outcome.ok() && !c->conn && access == SqlAccess::Read && Clock::now() < deadline) {
            // The connection broke (a restart, a fail-over) before the deadline: a read is tried
            // once more on a new one. A write is not: it may have committed before the break, and
            // an increment run twice would count twice.
            outcome = Execute(*c, sql, params, deadline);
        }
        Release(c);
        return outcome;
    }

    // All steps share one connection and one deadline, counted from before the wait for a
    // connection. No step is retried, whatever the error.
    Result<SqlOutcome> Transact(const std::function<Result<SqlOutcome>(const SqlStep&)>& body) override {
        auto deadline = Clock::now() + timeout;
        auto acquired = Acquire(deadline);
        if (!acquired.ok()) return Fail(acquired.error());
        Connection* c = acquired.value();
        Result<SqlOutcome> outcome = Execute(*c, "BEGIN", {}, deadline);
        if (outcome.ok()) {
            outcome = body([&](const std::string& sql, const std::vector<SqlValue>& params) {
                return Execute(*c, sql, params, deadline);
            });
            // The body's result picks the ending. A failed COMMIT replaces a good outcome, because
            // the changes cannot be reported as stored; a failed ROLLBACK is ignored, so that the
            // body's own error reaches the caller.
            Result<SqlOutcome> end = Execute(*c, outcome.ok() ? "COMMIT" : "ROLLBACK", {}, deadline);
            if (outcome.ok() && !end.ok()) outcome = Fail(end.error());
        }
        Release(c);
        return outcome;
    }

    Result<void> Migrate(const std::vector<std::string>& scripts) override {
        auto acquired = Acquire(Clock::now() + timeout);
        if (!acquired.ok()) return Fail(acquired.error());
        Connection* c = acquired.value();
        // MigrateOn() uses conn directly, without the reconnecting that Execute() does, so the
        // slot must be connected first.
        Result<void> result = c->conn ? Result<void>() : Connect(*c);
        if (result.ok()) result = MigrateOn(*c, scripts);
        Release(c);
        return result;
    }

private:
    Result<void> MigrateOn(Connection& c, const std::vector<std::string>& scripts) {
        // PQexec takes several statements in one string, stops at the first that fails and returns
        // the last result, so one status check covers a whole script.
        auto exec = [&](const std::string& sql) -> Result<void> {
            PGresult* res = PQexec(c.conn, sql.c_str());
            ExecStatusType status = PQresultStatus(res);
            PQclear(res);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                // Read before the ROLLBACK, which overwrites the connection's error message. The
                // ROLLBACK also gives up the advisory lock, as that belongs to the transaction.
                std::string message = ErrorOf(c.conn);
                PGresult* rb = PQexec(c.conn, "ROLLBACK");
                PQclear(rb);
                return Fail(message);
            }
            return {};
        };
        // The advisory lock makes processes that start together migrate one after another.
        auto deadline = Clock::now() + timeout;
        // The lock is taken before the CREATE TABLE, since two processes running IF NOT EXISTS at
        // the same moment can still collide.
        return ApplyMigrations(
            exec, [&] { return Execute(c, "SELECT version FROM schema_version", {}, deadline); },
            "BEGIN; SELECT pg_advisory_xact_lock(7341203);"
            "CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL);",
            scripts);
    }

    // Settings of the URL win over these (they are read after them).
    Result<void> Connect(Connection& c) {
        auto now = Clock::now();
        // Shared by the whole pool: one failed connect makes the other empty slots fail at once
        // too, until the pause is over.
        if (now < reconnectAfter.load()) return Unavailable("postgres: not reachable (the last connect failed)");
        auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
        // libpq counts whole seconds, and takes less than 2 as 2.
        std::string connectSeconds = std::to_string(std::max<int64_t>(2, (ms(timeout) + 999) / 1000));
        // For a timeout of 2500 ms, connect_timeout is (2500 + 999) / 1000 = 3 seconds and
        // tcp_user_timeout 3500 ms; for 500 ms they are 2 seconds and 1500 ms.
        std::string userTimeout = std::to_string(ms(timeout + kClientGrace));
        const char* keys[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                              "keepalives_count", "tcp_user_timeout", "dbname", nullptr};
        const char* values[] = {connectSeconds.c_str(), "1", kKeepaliveIdleSeconds, kKeepaliveIntervalSeconds,
                                kKeepaliveCount, userTimeout.c_str(), url.c_str(), nullptr};
        c.Drop();
        // The last argument lets libpq expand dbname as a full connection URL. Being the last key,
        // it overrides the ones before it.
        c.conn = PQconnectdbParams(keys, values, 1);
        if (PQstatus(c.conn) != CONNECTION_OK) {
            std::string message = ErrorOf(c.conn);
            c.Drop();
            reconnectAfter.store(Clock::now() + kReconnectPause);
            return Unavailable(message);
        }
        std::string setup = "SET client_min_messages = warning; SET statement_timeout = " + std::to_string(ms(timeout));
        PGresult* res = PQexec(c.conn, setup.c_str());
        bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
        // Non-blocking mode comes after the setup; from here on Execute() sends without blocking
        // and Await() does the flushing and waiting. A failure here does not start the reconnect
        // pause.
        if (!ok || PQsetnonblocking(c.conn, 1) != 0) {
            std::string message = ErrorOf(c.conn);
            c.Drop();
            return Unavailable(message);
        }
        return {};
    }

    // Takes the most recently returned connection, else opens a new slot while there is room, else
    // waits. The caller must give the connection back with Release().
    Result<Connection*> Acquire(Clock::time_point deadline) {
        std::unique_lock lock(poolMutex);
        for (;;) {
            if (!idle.empty()) {
                Connection* c = idle.back();
                idle.pop_back();
                return c;
            }
            // Counted under the lock before any connecting, so that threads arriving together
            // cannot exceed size. The count never goes down: a slot whose session broke still goes
            // back to the pool.
            if (opened < size) {
                ++opened;
                return new Connection;  // connected by its first statement
            }
            // A connection returned just as the wait times out is still used, because idle is
            // checked again.
            if (available.wait_until(lock, deadline) == std::cv_status::timeout && idle.empty())
                return Unavailable("postgres: no free connection within the deadline");
        }
    }

    void Release(Connection* c) {
        {
            std::lock_guard lock(poolMutex);
            idle.push_back(c);
        }
        available.notify_one();
    }

    // Waits until the socket is ready for `events` or the deadline passes.
    static bool WaitSocket(PGconn* conn, short events, Clock::time_point deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // A negative timeout would make poll wait without limit. The cap below keeps the cast to
        // int from overflowing.
        if (left <= 0) return false;
        pollfd p{PQsocket(conn), events, 0};
        int n = poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 1 << 30)));
        return n > 0;
    }

    // The result of the query sent on c, or nullptr with c dropped: the connection broke or the
    // client's deadline passed. Reads every result, so that the connection is ready for the next.
    static PGresult* Await(Connection& c, Clock::time_point deadline, std::string& error) {
        for (;;) {
            int flushed = PQflush(c.conn);
            if (flushed == 0) break;
            if (flushed < 0 || !WaitSocket(c.conn, POLLOUT | POLLIN, deadline + kClientGrace)) {
                error = flushed < 0 ? ErrorOf(c.conn) : "postgres: no answer within the deadline";
                c.Drop();
                return nullptr;
            }
            // Input is read while sending, otherwise a server blocked on writing its own output
            // would stop reading, and both sides would wait for each other.
            if (PQconsumeInput(c.conn) == 0) {
                error = ErrorOf(c.conn);
                c.Drop();
                return nullptr;
            }
        }
        PGresult* first = nullptr;
        for (;;) {
            while (PQisBusy(c.conn)) {
                if (!WaitSocket(c.conn, POLLIN, deadline + kClientGrace)) {
                    error = "postgres: no answer within the deadline";
                    PQclear(first);
                    c.Drop();
                    return nullptr;
                }
                if (PQconsumeInput(c.conn) == 0) {
                    error = ErrorOf(c.conn);
                    PQclear(first);
                    c.Drop();
                    return nullptr;
                }
            }
            // libpq accepts a new command only after PQgetResult has returned nullptr, so the loop
            // goes on past the first result and frees the rest.
            PGresult* res = PQgetResult(c.conn);
            if (!res) break;
            if (!first) first = res;
            else PQclear(res);
        }
        if (!first) {
            error = ErrorOf(c.conn);
            if (PQstatus(c.conn) != CONNECTION_OK) c.Drop();
        }
        return first;
    }

    // Connects if needed, prepares the SQL text on its first use in this session, then runs it.
    // Each distinct text stays prepared until the connection drops, so values belong in params,
    // not in the text.
    Result<SqlOutcome> Execute(Connection& c, const std::string& sql, const std::vector<SqlValue>& params,
                               Clock::time_point deadline) {
        if (!c.conn) {
            if (auto r = Connect(c); !r.ok()) return Fail(r.error());
        }
        std::string error;
        auto it = c.prepared.find(sql);
        if (it == c.prepared.end()) {
            // Only successful prepares are counted, so the name is free: with four entries the
            // next is "s4", and if that prepare fails, "s4" is used again.
            std::string name = "s" + std::to_string(c.prepared.size());
            if (!PQsendPrepare(c.conn, name.c_str(), sql.c_str(), 0, nullptr)) return Broken(c);
            PGresult* res = Await(c, deadline, error);
            if (!res) return Unavailable(error);
            if (PQresultStatus(res) != PGRES_COMMAND_OK) return Failure(c, res);
            PQclear(res);
            it = c.prepared.emplace(sql, name).first;
        }
        // Sized up front because values points into these strings; growing the vector would move
        // them. A parameter that is neither number nor string keeps its nullptr, which libpq sends
        // as NULL.
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            if (std::holds_alternative<int64_t>(params[i])) {
                texts[i] = std::to_string(std::get<int64_t>(params[i]));
                values[i] = texts[i].c_str();
            } else if (std::holds_alternative<std::string>(params[i])) {
                values[i] = std::get<std::string>(params[i]).c_str();
            }
        }
        if (!PQsendQueryPrepared(c.conn, it->second.c_str(), static_cast<int>(params.size()), values.data(), nullptr,
                                 nullptr, 0))
            return Broken(c);
        PGresult* res = Await(c, deadline, error);
        if (!res) return Unavailable(error);
        ExecStatusType status = PQresultStatus(res);
        SqlOutcome outcome;
        if (status == PGRES_FATAL_ERROR) {
            const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
            // A duplicate key is an outcome, not an error, so callers can react to it. If a
            // transaction body returns it as success, Transact() sends COMMIT, which PostgreSQL
            // turns into a rollback because the transaction has already failed.
            if (state && std::string(state) == "23505") {
                PQclear(res);
                outcome.uniqueViolation = true;
                return outcome;
            }
            return Failure(c, res);
        }
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return Failure(c, res);
        int rows = PQntuples(res);
        int cols = PQnfields(res);
        outcome.rows.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            SqlRow row;
            row.reserve(cols);
            for (int f = 0; f < cols; ++f) {
                if (PQgetisnull(res, r, f)) {
                    row.emplace_back(std::monostate{});
                    continue;
                }
                const char* v = PQgetvalue(res, r, f);
                Oid type = PQftype(res, f);
                if (type == kInt8Oid || type == kInt4Oid || type == kInt2Oid) {
                    row.emplace_back(static_cast<int64_t>(std::strtoll(v, nullptr, 10)));
                } else {
                    row.emplace_back(std::string(v, PQgetlength(res, r, f)));
                }
            }
            outcome.rows.push_back(std::move(row));
        }
        PQclear(res);
        return outcome;
    }

    static Engine::Error Broken(Connection& c) {
        std::string message = ErrorOf(c.conn);
        c.Drop();
        return Unavailable(message);
    }

    // The error of a failed statement; takes res.
    static Engine::Error Failure(Connection& c, PGresult* res) {
        const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        const char* text = PQresultErrorMessage(res);
        std::string message = text && *text ? std::string("postgres: ") + text : ErrorOf(c.conn);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        // state and text point into res, so both are used before PQclear. A statement timeout
        // (57014) is reported as unavailable but keeps the connection, while a lost one is
        // dropped.
        bool passing = IsPassing(state) || PQstatus(c.conn) != CONNECTION_OK;
        PQclear(res);
        if (PQstatus(c.conn) != CONNECTION_OK) c.Drop();
        return passing ? Unavailable(message) : Fail(message);
    }

    std::string url;
    int size;
    Clock::duration timeout;
    // Atomic because Connect() runs outside poolMutex, on several threads at once. The initial
    // value lies in the past, so the first connect is not held back.
    std::atomic<Clock::time_point> reconnectAfter{Clock::time_point{}};
    std::mutex poolMutex;
    std::condition_variable available;
    std::vector<Connection*> idle;
    int opened = 0;
};

}  // namespace

Engine::Result<std::unique_ptr<SqlDatabase>> OpenPostgresDatabase(const std::string& url, int connections,
                                                                   int64_t timeoutMs) {
    auto db = std::make_unique<PostgresDatabase>(url, connections, timeoutMs);
    if (auto r = db->OpenFirst(); !r.ok()) return Engine::Fail(r.error());
    return std::unique_ptr<SqlDatabase>(std::move(db));
}

}  // namespace VelbrookServer
