#include <libpq-fe.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/SqlDatabase.h"

namespace VelbrookServer {
namespace {

using Engine::Fail;
using Engine::Result;

constexpr Oid kInt8Oid = 20;
constexpr Oid kInt4Oid = 23;
constexpr Oid kInt2Oid = 21;

struct Connection {
    PGconn* conn = nullptr;
    std::unordered_map<std::string, std::string> prepared;  // SQL text -> statement name

    ~Connection() { PQfinish(conn); }
};

std::string ErrorOf(PGconn* conn) {
    std::string message = PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return "postgres: " + message;
}

class PostgresDatabase final : public SqlDatabase {
public:
    PostgresDatabase(std::string url, int size) : url(std::move(url)), size(size < 1 ? 1 : size) {}

    ~PostgresDatabase() override {
        for (Connection* c : idle) delete c;
    }

    Result<void> OpenFirst() {
        auto c = Connect();
        if (!c.ok()) return Fail(c.error());
        std::lock_guard lock(poolMutex);
        idle.push_back(c.value());
        ++opened;
        return {};
    }

    std::string Placeholder(int n) const override { return "$" + std::to_string(n); }
    bool IsPostgres() const override { return true; }

    Result<SqlOutcome> Run(const std::string& sql, const std::vector<SqlValue>& params, SqlAccess access) override {
        auto acquired = Acquire();
        if (!acquired.ok()) return Fail(acquired.error());
        Connection* c = acquired.value();
        auto outcome = Execute(*c, sql, params);
        if (!outcome.ok() && PQstatus(c->conn) != CONNECTION_OK) {
            // The server went away (restart, fail-over): reconnect. Only a read is retried: a
            // write may have committed before the connection broke, and an increment run twice
            // would count twice.
            PQreset(c->conn);
            c->prepared.clear();
            if (access == SqlAccess::Read && PQstatus(c->conn) == CONNECTION_OK) outcome = Execute(*c, sql, params);
        }
        Release(c);
        return outcome;
    }

    Result<void> Migrate(const std::vector<std::string>& scripts) override {
        auto acquired = Acquire();
        if (!acquired.ok()) return Fail(acquired.error());
        Connection* c = acquired.value();
        Result<void> result = MigrateOn(*c, scripts);
        Release(c);
        return result;
    }

private:
    Result<void> MigrateOn(Connection& c, const std::vector<std::string>& scripts) {
        auto exec = [&](const std::string& sql) -> Result<void> {
            PGresult* res = PQexec(c.conn, sql.c_str());
            ExecStatusType status = PQresultStatus(res);
            PQclear(res);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                std::string message = ErrorOf(c.conn);
                PGresult* rb = PQexec(c.conn, "ROLLBACK");
                PQclear(rb);
                return Fail(message);
            }
            return {};
        };
        // The advisory lock makes processes that start together migrate one after another.
        return ApplyMigrations(
            exec, [&] { return Execute(c, "SELECT version FROM schema_version", {}); },
            "BEGIN; SELECT pg_advisory_xact_lock(7341203);"
            "CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL);",
            scripts);
    }

    Result<Connection*> Connect() {
        auto c = std::make_unique<Connection>();
        c->conn = PQconnectdb(url.c_str());
        if (PQstatus(c->conn) != CONNECTION_OK) return Fail(ErrorOf(c->conn));
        PGresult* res = PQexec(c->conn, "SET client_min_messages = warning");
        PQclear(res);
        return c.release();
    }

    Result<Connection*> Acquire() {
        std::unique_lock lock(poolMutex);
        for (;;) {
            if (!idle.empty()) {
                Connection* c = idle.back();
                idle.pop_back();
                return c;
            }
            if (opened < size) {
                ++opened;
                lock.unlock();
                auto c = Connect();
                if (!c.ok()) {
                    lock.lock();
                    --opened;
                    available.notify_one();
                }
                return c;
            }
            available.wait(lock);
        }
    }

    void Release(Connection* c) {
        {
            std::lock_guard lock(poolMutex);
            idle.push_back(c);
        }
        available.notify_one();
    }

    static Result<SqlOutcome> Execute(Connection& c, const std::string& sql, const std::vector<SqlValue>& params) {
        auto it = c.prepared.find(sql);
        if (it == c.prepared.end()) {
            std::string name = "s" + std::to_string(c.prepared.size());
            PGresult* res = PQprepare(c.conn, name.c_str(), sql.c_str(), 0, nullptr);
            bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
            PQclear(res);
            if (!ok) return Fail(ErrorOf(c.conn));
            it = c.prepared.emplace(sql, name).first;
        }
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
        PGresult* res = PQexecPrepared(c.conn, it->second.c_str(), static_cast<int>(params.size()), values.data(),
                                       nullptr, nullptr, 0);
        ExecStatusType status = PQresultStatus(res);
        SqlOutcome outcome;
        if (status == PGRES_FATAL_ERROR) {
            const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
            bool unique = state && std::string(state) == "23505";
            std::string message = ErrorOf(c.conn);
            PQclear(res);
            if (unique) {
                outcome.uniqueViolation = true;
                return outcome;
            }
            return Fail(message);
        }
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::string message = ErrorOf(c.conn);
            PQclear(res);
            return Fail(message);
        }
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

    std::string url;
    int size;
    std::mutex poolMutex;
    std::condition_variable available;
    std::vector<Connection*> idle;
    int opened = 0;
};

}  // namespace

Engine::Result<std::unique_ptr<SqlDatabase>> OpenPostgresDatabase(const std::string& url, int connections) {
    auto db = std::make_unique<PostgresDatabase>(url, connections);
    if (auto r = db->OpenFirst(); !r.ok()) return Engine::Fail(r.error());
    return std::unique_ptr<SqlDatabase>(std::move(db));
}

}  // namespace VelbrookServer
