// Store over SqlDatabase: the same statements for SQLite and PostgreSQL.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "server/SqlDatabase.h"
#include "server/Store.h"

namespace VelbrookServer {

using Engine::Fail;

namespace {
constexpr const char* kUnavailableMark = "unavailable: ";
}

Engine::Error Unavailable(const std::string& why) { return Fail(kUnavailableMark + why); }

bool IsUnavailable(const std::string& error) { return error.rfind(kUnavailableMark, 0) == 0; }

const char* ColumnSqlName(PresentColumn column) {
    switch (column) {
        case PresentColumn::ObjectId: return "object_id";
        case PresentColumn::UserName: return "user_name";
        case PresentColumn::PlayerName: return "player_name";
        case PresentColumn::Message: return "message";
        case PresentColumn::DecoId: return "deco_id";
        case PresentColumn::ReadCount: return "read_count";
        case PresentColumn::PointCount: return "point_count";
        case PresentColumn::CreatedAt: return "created_at";
        case PresentColumn::UpdatedAt: return "updated_at";
    }
    return "object_id";
}

namespace {

// {text type, integer type}. PostgreSQL text compares byte-wise ("C") so that objectId
// tie-breaks, and so pages, order the same way on both engines.
std::vector<std::string> SchemaScripts(bool postgres) {
    std::string text = postgres ? "TEXT COLLATE \"C\"" : "TEXT";
    std::string integer = postgres ? "BIGINT" : "INTEGER";
    std::string v1 =
        "CREATE TABLE users (object_id " + text + " PRIMARY KEY, username " + text +
        " NOT NULL UNIQUE, password_hash TEXT NOT NULL, created_at " + integer + " NOT NULL, updated_at " + integer +
        " NOT NULL);"
        "CREATE TABLE sessions (token_hash TEXT PRIMARY KEY, user_id " + text +
        " NOT NULL REFERENCES users(object_id) ON DELETE CASCADE, created_at " + integer + " NOT NULL, expires_at " +
        integer + " NOT NULL);"
        "CREATE INDEX sessions_user ON sessions (user_id);"
        "CREATE TABLE presents (object_id " + text + " PRIMARY KEY, user_name " + text + " NOT NULL, player_name " +
        text + ", message " + text + ", deco_id " + integer + ", read_count " + integer +
        " NOT NULL DEFAULT 0, point_count " + integer + " NOT NULL DEFAULT 0, created_at " + integer +
        " NOT NULL, updated_at " + integer + " NOT NULL);"
        // The sender's list: UserName = x ordered by createdAt.
        "CREATE INDEX presents_user_created ON presents (user_name, created_at, object_id);"
        // The others' list: ordered by ReadCount, UserName <> x filtered while walking the index.
        "CREATE INDEX presents_read ON presents (read_count, object_id);";
    // The last counted read of each reader and record, kept for as long as it holds the next one
    // back; a bucket of sign-ups shared by every process; and expired sessions found by date.
    std::string v2 =
        "CREATE TABLE present_reads (present_id " + text + " NOT NULL, reader_id " + text +
        " NOT NULL, read_at " + integer + " NOT NULL, PRIMARY KEY (present_id, reader_id))" +
        (postgres ? "" : " WITHOUT ROWID") + ";"
        "CREATE INDEX present_reads_at ON present_reads (read_at);"
        "CREATE TABLE rate_buckets (name " + text + " PRIMARY KEY, tokens " + integer + " NOT NULL, updated_at " +
        integer + " NOT NULL);"
        "CREATE INDEX sessions_expires ON sessions (expires_at);";
    return {v1, v2};
}

// Rows removed by one purge statement: a purge shares the writer with requests, so it goes in
// small bites.
constexpr int64_t kPurgeBatch = 2000;

// A sign-up is this many units of a bucket, which regains `perMinute` units a millisecond: whole
// numbers on both engines.
constexpr int64_t kUnitsPerSignUp = 60000;

// Store failures are logged at most once per interval, with how many there were, so that a
// database that is down or full does not write a line per request.
constexpr auto kFailureLogInterval = std::chrono::seconds(10);

class FailureLog {
public:
    void Failed(const std::string& what) {
        auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex);
        pending.fetch_add(1, std::memory_order_relaxed);
        // One line whatever the message holds (libpq's run over several).
        last = what.rfind(kUnavailableMark, 0) == 0 ? what.substr(std::string(kUnavailableMark).size()) : what;
        for (char& c : last)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
        if (logged && now - lastLine < kFailureLogInterval) return;
        Report(now, "");
    }
    // After a call that reached the database: reports failures not reported yet, once the interval
    // is over.
    void Answered() {
        if (pending.load(std::memory_order_relaxed) == 0) return;
        auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex);
        if (pending.load(std::memory_order_relaxed) == 0 || now - lastLine < kFailureLogInterval) return;
        Report(now, "; it answers again");
    }

private:
    void Report(std::chrono::steady_clock::time_point now, const char* tail) {
        long long n = pending.exchange(0, std::memory_order_relaxed);
        std::fprintf(stderr, "velbrook-server: database failing: %lld failure%s since the last report, the last: %s%s\n",
                     n, n == 1 ? "" : "s", last.c_str(), tail);
        lastLine = now;
        logged = true;
    }

    std::mutex mutex;
    std::atomic<int64_t> pending{0};
    std::string last;
    std::chrono::steady_clock::time_point lastLine{};
    bool logged = false;
};

const char* kPresentColumns =
    "object_id, user_name, player_name, message, deco_id, read_count, point_count, created_at, updated_at";
const char* kUserColumns = "object_id, username, password_hash, created_at, updated_at";

std::optional<std::string> OptText(const SqlValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return std::nullopt;
}
std::optional<int64_t> OptInt(const SqlValue& v) {
    if (auto* i = std::get_if<int64_t>(&v)) return *i;
    return std::nullopt;
}
std::string Text(const SqlValue& v) { return OptText(v).value_or(""); }
int64_t Int(const SqlValue& v) { return OptInt(v).value_or(0); }

PresentRow PresentFrom(const SqlRow& r) {
    PresentRow p;
    p.objectId = Text(r[0]);
    p.userName = Text(r[1]);
    p.playerName = OptText(r[2]);
    p.message = OptText(r[3]);
    p.decoId = OptInt(r[4]);
    p.readCount = Int(r[5]);
    p.pointCount = Int(r[6]);
    p.createdAt = Int(r[7]);
    p.updatedAt = Int(r[8]);
    return p;
}

bool IsNullable(PresentColumn c) {
    return c == PresentColumn::PlayerName || c == PresentColumn::Message || c == PresentColumn::DecoId;
}

UserRow UserFrom(const SqlRow& r) {
    return UserRow{Text(r[0]), Text(r[1]), Text(r[2]), Int(r[3]), Int(r[4])};
}

SqlValue Optional(const std::optional<std::string>& s) {
    if (s) return *s;
    return std::monostate{};
}
SqlValue Optional(const std::optional<int64_t>& i) {
    if (i) return *i;
    return std::monostate{};
}

class SqlStore final : public Store {
public:
    explicit SqlStore(std::unique_ptr<SqlDatabase> db) : db(std::move(db)), postgres(this->db->IsPostgres()) {}

    Result<void> Migrate() { return db->Migrate(SchemaScripts(postgres)); }

    Result<bool> CreateUser(const UserRow& u) override {
        auto r = Run("INSERT INTO users (" + std::string(kUserColumns) + ") VALUES (" + P(1) + ", " + P(2) + ", " +
                         P(3) + ", " + P(4) + ", " + P(5) + ")",
                     {u.objectId, u.username, u.passwordHash, u.createdAt, u.updatedAt}, SqlAccess::Write);
        if (!r.ok()) return Fail(r.error());
        return !r->uniqueViolation;
    }

    Result<std::optional<UserRow>> FindUserByName(const std::string& username) override {
        auto r = Run("SELECT " + std::string(kUserColumns) + " FROM users WHERE username = " + P(1), {username},
                     SqlAccess::Read);
        if (!r.ok()) return Fail(r.error());
        if (r->rows.empty()) return std::optional<UserRow>();
        return std::optional<UserRow>(UserFrom(r->rows[0]));
    }

    Result<void> CreateSession(const std::string& tokenHash, const std::string& userId, int64_t createdAt,
                               int64_t expiresAt) override {
        auto r = Run("INSERT INTO sessions (token_hash, user_id, created_at, expires_at) VALUES (" + P(1) + ", " +
                         P(2) + ", " + P(3) + ", " + P(4) + ")",
                     {tokenHash, userId, createdAt, expiresAt}, SqlAccess::Write);
        if (!r.ok()) return Fail(r.error());
        if (r->uniqueViolation) return Fail("session token collision");
        return {};
    }

    Result<std::optional<SessionUser>> FindSessionUser(const std::string& tokenHash, int64_t now) override {
        auto r = Run(
            "SELECT u.object_id, u.username, '', u.created_at, u.updated_at, s.expires_at FROM sessions s JOIN users u "
            "ON u.object_id = s.user_id WHERE s.token_hash = " + P(1) + " AND s.expires_at > " + P(2),
            {tokenHash, now}, SqlAccess::Read);
        if (!r.ok()) return Fail(r.error());
        if (r->rows.empty()) return std::optional<SessionUser>();
        return std::optional<SessionUser>(SessionUser{UserFrom(r->rows[0]), Int(r->rows[0][5])});
    }

    Result<bool> DeleteSession(const std::string& tokenHash) override {
        auto r = Run("DELETE FROM sessions WHERE token_hash = " + P(1) + " RETURNING token_hash", {tokenHash},
                     SqlAccess::Write);
        if (!r.ok()) return Fail(r.error());
        return !r->rows.empty();
    }

    Result<bool> TakeSignUp(const SignUpBudget& b) override {
        // One statement: a token bucket that processes on other machines spend from too. The clock
        // never runs backwards for it: a machine whose clock is behind refills nothing.
        const std::string least = postgres ? "LEAST" : "MIN";
        const std::string greatest = postgres ? "GREATEST" : "MAX";
        const std::string capacity = Int64(2), now = Int64(3), rate = Int64(4), cost = Int64(5);
        const std::string refilled = least + "(" + capacity + ", rate_buckets.tokens + " + greatest + "(0, " + now +
                                     " - rate_buckets.updated_at) * " + rate + ")";
        auto r = Run("INSERT INTO rate_buckets (name, tokens, updated_at) VALUES (" + P(1) + ", " + capacity + " - " +
                         cost + ", " + now + ") ON CONFLICT (name) DO UPDATE SET tokens = " + refilled + " - " + cost +
                         ", updated_at = " + greatest + "(" + now + ", rate_buckets.updated_at) WHERE " + refilled +
                         " >= " + cost + " RETURNING tokens",
                     {std::string("sign-ups"), std::max<int64_t>(1, b.capacity) * kUnitsPerSignUp, b.now,
                      std::max<int64_t>(0, b.perMinute), kUnitsPerSignUp},
                     SqlAccess::Write);
        if (!r.ok()) return Fail(r.error());
        return !r->rows.empty();
    }

    Result<bool> Purge(int64_t now, int64_t readsBefore) override {
        bool more = false;
        const std::string limit = Int64(2);
        for (auto [sql, before] :
             {std::pair{"DELETE FROM sessions WHERE token_hash IN (SELECT token_hash FROM sessions WHERE expires_at <= " +
                            Int64(1) + " LIMIT " + limit + ") RETURNING 1",
                        now},
              std::pair{"DELETE FROM present_reads WHERE (present_id, reader_id) IN (SELECT present_id, reader_id FROM "
                        "present_reads WHERE read_at < " + Int64(1) + " LIMIT " + limit + ") RETURNING 1",
                        readsBefore}}) {
            auto r = Run(sql, {before, kPurgeBatch}, SqlAccess::Write);
            if (!r.ok()) return Fail(r.error());
            more = more || static_cast<int64_t>(r->rows.size()) >= kPurgeBatch;
        }
        return more;
    }

    Result<void> Ping() override {
        auto r = Run("SELECT 1", {}, SqlAccess::Read);
        if (!r.ok()) return Fail(r.error());
        return {};
    }

    Result<bool> CreatePresent(const PresentRow& p) override {
        std::string sql = "INSERT INTO presents (" + std::string(kPresentColumns) + ") VALUES (";
        for (int i = 1; i <= 9; ++i) sql += P(i) + (i < 9 ? ", " : ")");
        auto r = Run(sql,
                     {p.objectId, p.userName, Optional(p.playerName), Optional(p.message), Optional(p.decoId),
                      p.readCount, p.pointCount, p.createdAt, p.updatedAt},
                     SqlAccess::Write);
        if (!r.ok()) return Fail(r.error());
        return !r->uniqueViolation;
    }

    Result<std::optional<PresentRow>> GetPresent(const std::string& objectId) override {
        auto r = Run("SELECT " + std::string(kPresentColumns) + " FROM presents WHERE object_id = " + P(1), {objectId},
                     SqlAccess::Read);
        if (!r.ok()) return Fail(r.error());
        if (r->rows.empty()) return std::optional<PresentRow>();
        return std::optional<PresentRow>(PresentFrom(r->rows[0]));
    }

    Result<std::vector<PresentRow>> QueryPresents(const PresentQuery& q) override {
        std::string sql = "SELECT " + std::string(kPresentColumns) + " FROM presents";
        std::vector<SqlValue> params;
        for (size_t i = 0; i < q.filters.size(); ++i) {
            const PresentFilter& f = q.filters[i];
            sql += i == 0 ? " WHERE " : " AND ";
            sql += ColumnSqlName(f.column);
            if (std::holds_alternative<std::monostate>(f.value)) {
                sql += f.notEqual ? " IS NOT NULL" : " IS NULL";
                continue;
            }
            params.push_back(std::holds_alternative<int64_t>(f.value) ? SqlValue(std::get<int64_t>(f.value))
                                                                       : SqlValue(std::get<std::string>(f.value)));
            // IS DISTINCT FROM: a record without the key is "not equal" to any value.
            sql += (f.notEqual ? " IS DISTINCT FROM " : " = ") + P(static_cast<int>(params.size()));
        }
        sql += " ORDER BY ";
        bool byObjectId = false;
        for (const PresentOrder& o : q.order) {
            // Unset keys sort first ascending on both engines (PostgreSQL's own default is the
            // opposite). Columns that are never null say nothing about it, so that the order is
            // the one of their indexes and the database walks an index instead of sorting.
            sql += ColumnSqlName(o.column);
            if (IsNullable(o.column)) sql += o.descending ? " DESC NULLS LAST, " : " ASC NULLS FIRST, ";
            else sql += o.descending ? " DESC, " : " ASC, ";
            if (o.column == PresentColumn::ObjectId) {
                byObjectId = true;
                break;  // unique: later keys cannot matter
            }
        }
        if (!byObjectId) sql += "object_id ASC, ";
        sql.resize(sql.size() - 2);
        params.push_back(static_cast<int64_t>(q.limit));
        sql += " LIMIT " + P(static_cast<int>(params.size()));
        params.push_back(q.skip);
        sql += " OFFSET " + P(static_cast<int>(params.size()));
        auto r = Run(sql, params, SqlAccess::Read);
        if (!r.ok()) return Fail(r.error());
        std::vector<PresentRow> rows;
        rows.reserve(r->rows.size());
        for (const SqlRow& row : r->rows) rows.push_back(PresentFrom(row));
        return rows;
    }

    Result<UpdateResult> UpdatePresent(const std::string& objectId, const PresentUpdate& u) override {
        std::vector<SqlValue> params = {u.now, objectId, u.requiredOwner};
        std::string sql = "UPDATE presents SET updated_at = " + P(1);
        auto add = [&](SqlValue v) {
            params.push_back(std::move(v));
            return P(static_cast<int>(params.size()));
        };
        if (u.playerName) sql += ", player_name = " + add(Optional(*u.playerName));
        if (u.message) sql += ", message = " + add(Optional(*u.message));
        std::string pointParam;
        if (u.pointCount) {
            pointParam = "CAST(" + add(*u.pointCount) + " AS BIGINT)";
            sql += ", point_count = " + pointParam;
        }
        sql += " WHERE object_id = " + P(2) + " AND user_name = " + P(3);
        // Checked against the row being changed, in the same statement, so a concurrent
        // increment cannot slip between the check and the write.
        if (u.pointCount) sql += " AND " + pointParam + " >= point_count AND " + pointParam + " <= read_count";
        sql += " RETURNING " + std::string(kPresentColumns);
        auto r = Run(sql, params, SqlAccess::Write);
        if (!r.ok()) return Fail(r.error());
        if (!r->rows.empty()) return UpdateResult{ChangeOutcome::Done, PresentFrom(r->rows[0])};
        // Nothing changed: say why. The record may change meanwhile; the answer is then still
        // one that was true an instant ago.
        auto current = GetPresent(objectId);
        if (!current.ok()) return Fail(current.error());
        if (!*current) return UpdateResult{ChangeOutcome::NotFound, {}};
        if ((*current)->userName != u.requiredOwner) return UpdateResult{ChangeOutcome::NotOwner, {}};
        return UpdateResult{ChangeOutcome::OutOfRange, {}};
    }

    Result<ReadResult> CountRead(const ReadCount& read) override {
        const std::string increment = "UPDATE presents SET read_count = read_count + 1, updated_at = " + Int64(2) +
                                      " WHERE object_id = " + P(1);
        const std::string returning = " RETURNING " + std::string(kPresentColumns);
        Result<SqlOutcome> r = Fail("");
        if (read.intervalMs <= 0) {
            r = Run(increment + " AND user_name <> " + P(3) + returning, {read.objectId, read.now, read.readerName},
                    SqlAccess::Write);
        } else {
            // The reader's row in present_reads is written only when their last counted read of
            // the record is older than the interval; the count goes up only when it was. Row
            // locks (PostgreSQL) or the one writer (SQLite) make two reads at once count once.
            // On SQLite a failure between the two statements leaves the read remembered and not
            // counted, and the reader's next try after the interval counts it: never twice.
            const std::vector<SqlValue> params = {read.objectId, read.now, read.readerName, read.readerId,
                                                  read.now - read.intervalMs};
            const std::string remember =
                "INSERT INTO present_reads (present_id, reader_id, read_at) SELECT object_id, " + P(4) + ", " +
                Int64(2) + " FROM presents WHERE object_id = " + P(1) + " AND user_name <> " + P(3) +
                " ON CONFLICT (present_id, reader_id) DO UPDATE SET read_at = excluded.read_at WHERE "
                "present_reads.read_at <= " + Int64(5) + " RETURNING present_id";
            if (postgres) {
                // One statement, one round trip.
                r = Run("WITH counted AS (" + remember + ") " + increment +
                            " AND object_id IN (SELECT present_id FROM counted)" + returning,
                        params, SqlAccess::Write);
            } else {
                r = Transact([&](const SqlDatabase::SqlStep& step) -> Result<SqlOutcome> {
                    auto remembered = step(remember, params);
                    if (!remembered.ok() || remembered->rows.empty()) return remembered;
                    return step(increment + returning, {read.objectId, read.now});
                });
            }
        }
        if (!r.ok()) return Fail(r.error());
        if (!r->rows.empty()) return ReadResult{ReadOutcome::Counted, PresentFrom(r->rows[0])};
        auto current = GetPresent(read.objectId);
        if (!current.ok()) return Fail(current.error());
        if (!*current) return ReadResult{ReadOutcome::NotFound, {}};
        if ((*current)->userName == read.readerName) return ReadResult{ReadOutcome::OwnRecord, {}};
        return ReadResult{ReadOutcome::TooSoon, {}};
    }

    Result<ChangeOutcome> DeletePresent(const std::string& objectId, const std::string& owner) override {
        auto r = Run("DELETE FROM presents WHERE object_id = " + P(1) + " AND user_name = " + P(2) +
                         " RETURNING object_id",
                     {objectId, owner}, SqlAccess::Write);
        if (!r.ok()) return Fail(r.error());
        if (!r->rows.empty()) return ChangeOutcome::Done;
        auto current = GetPresent(objectId);
        if (!current.ok()) return Fail(current.error());
        return *current ? ChangeOutcome::NotOwner : ChangeOutcome::NotFound;
    }

private:
    std::string P(int n) const { return db->Placeholder(n); }
    // A placeholder that both engines read as a 64-bit integer wherever it stands.
    std::string Int64(int n) const { return "CAST(" + P(n) + " AS BIGINT)"; }

    Result<SqlOutcome> Run(const std::string& sql, const std::vector<SqlValue>& params, SqlAccess access) {
        return Noted(db->Run(sql, params, access));
    }
    Result<SqlOutcome> Transact(const std::function<Result<SqlOutcome>(const SqlDatabase::SqlStep&)>& body) {
        return Noted(db->Transact(body));
    }
    Result<SqlOutcome> Noted(Result<SqlOutcome> r) {
        if (r.ok()) failures.Answered();
        else failures.Failed(r.error());
        return r;
    }

    std::unique_ptr<SqlDatabase> db;
    bool postgres;
    FailureLog failures;
};

}  // namespace

Result<std::unique_ptr<Store>> OpenStore(const StoreOptions& options) {
    const std::string& url = options.url;
    Result<std::unique_ptr<SqlDatabase>> db = Fail("");
    if (url.rfind("sqlite:", 0) == 0) {
        std::string path = url.substr(7);
        if (path.empty()) return Fail("sqlite: no file name in " + url);
        std::error_code ec;
        auto parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        if (ec) return Fail("sqlite: cannot create " + parent.string() + ": " + ec.message());
        db = OpenSqliteDatabase(path, options.readers, options.timeoutMs);
    } else if (url.rfind("postgres://", 0) == 0 || url.rfind("postgresql://", 0) == 0) {
        db = OpenPostgresDatabase(url, options.connections, options.timeoutMs);
    } else {
        return Fail("unknown database URL (expected sqlite:PATH or postgres://...)");
    }
    if (!db.ok()) return Fail(db.error());
    auto store = std::make_unique<SqlStore>(std::move(db.value()));
    if (auto r = store->Migrate(); !r.ok()) return Fail("schema: " + r.error());
    return std::unique_ptr<Store>(std::move(store));
}

}  // namespace VelbrookServer
