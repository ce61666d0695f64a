// Store over SqlDatabase: the same statements for SQLite and PostgreSQL.
#include <filesystem>
#include <string>
#include <vector>

#include "server/SqlDatabase.h"
#include "server/Store.h"

namespace VelbrookServer {

using Engine::Fail;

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
    return {v1};
}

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
    explicit SqlStore(std::unique_ptr<SqlDatabase> db) : db(std::move(db)) {}

    Result<void> Migrate() { return db->Migrate(SchemaScripts(db->IsPostgres())); }

    Result<bool> CreateUser(const UserRow& u) override {
        auto r = db->Run("INSERT INTO users (" + std::string(kUserColumns) + ") VALUES (" + P(1) + ", " + P(2) + ", " +
                             P(3) + ", " + P(4) + ", " + P(5) + ")",
                         {u.objectId, u.username, u.passwordHash, u.createdAt, u.updatedAt}, SqlAccess::Write);
        if (!r.ok()) return Fail(r.error());
        return !r->uniqueViolation;
    }

    Result<std::optional<UserRow>> FindUserByName(const std::string& username) override {
        auto r = db->Run("SELECT " + std::string(kUserColumns) + " FROM users WHERE username = " + P(1), {username},
                         SqlAccess::Read);
        if (!r.ok()) return Fail(r.error());
        if (r->rows.empty()) return std::optional<UserRow>();
        return std::optional<UserRow>(UserFrom(r->rows[0]));
    }

    Result<void> CreateSession(const std::string& tokenHash, const std::string& userId, int64_t createdAt,
                               int64_t expiresAt) override {
        auto r = db->Run("INSERT INTO sessions (token_hash, user_id, created_at, expires_at) VALUES (" + P(1) + ", " +
                             P(2) + ", " + P(3) + ", " + P(4) + ")",
                         {tokenHash, userId, createdAt, expiresAt}, SqlAccess::Write);
        if (!r.ok()) return Fail(r.error());
        if (r->uniqueViolation) return Fail("session token collision");
        return {};
    }

    Result<std::optional<UserRow>> FindSessionUser(const std::string& tokenHash, int64_t now) override {
        auto r = db->Run(
            "SELECT u.object_id, u.username, u.password_hash, u.created_at, u.updated_at FROM sessions s JOIN users u "
            "ON u.object_id = s.user_id WHERE s.token_hash = " + P(1) + " AND s.expires_at > " + P(2),
            {tokenHash, now}, SqlAccess::Read);
        if (!r.ok()) return Fail(r.error());
        if (r->rows.empty()) return std::optional<UserRow>();
        return std::optional<UserRow>(UserFrom(r->rows[0]));
    }

    Result<bool> DeleteSession(const std::string& tokenHash) override {
        auto r = db->Run("DELETE FROM sessions WHERE token_hash = " + P(1) + " RETURNING token_hash", {tokenHash},
                         SqlAccess::Write);
        if (!r.ok()) return Fail(r.error());
        return !r->rows.empty();
    }

    Result<bool> CreatePresent(const PresentRow& p) override {
        std::string sql = "INSERT INTO presents (" + std::string(kPresentColumns) + ") VALUES (";
        for (int i = 1; i <= 9; ++i) sql += P(i) + (i < 9 ? ", " : ")");
        auto r = db->Run(sql,
                         {p.objectId, p.userName, Optional(p.playerName), Optional(p.message), Optional(p.decoId),
                          p.readCount, p.pointCount, p.createdAt, p.updatedAt},
                         SqlAccess::Write);
        if (!r.ok()) return Fail(r.error());
        return !r->uniqueViolation;
    }

    Result<std::optional<PresentRow>> GetPresent(const std::string& objectId) override {
        auto r = db->Run("SELECT " + std::string(kPresentColumns) + " FROM presents WHERE object_id = " + P(1),
                         {objectId}, SqlAccess::Read);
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
            sql += std::string(ColumnSqlName(o.column)) + (o.descending ? " DESC NULLS LAST, " : " ASC NULLS FIRST, ");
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
        auto r = db->Run(sql, params, SqlAccess::Read);
        if (!r.ok()) return Fail(r.error());
        std::vector<PresentRow> rows;
        rows.reserve(r->rows.size());
        for (const SqlRow& row : r->rows) rows.push_back(PresentFrom(row));
        return rows;
    }

    Result<UpdateResult> UpdatePresent(const std::string& objectId, const PresentUpdate& u) override {
        std::vector<SqlValue> params = {u.readCountIncrement, u.now, objectId};
        const std::string inc = "CAST(" + P(1) + " AS BIGINT)";
        std::string sql = "UPDATE presents SET read_count = read_count + " + inc + ", updated_at = " + P(2);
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
        sql += " WHERE object_id = " + P(3);
        if (u.requiredOwner) sql += " AND user_name = " + add(*u.requiredOwner);
        // Checked against the row being changed, in the same statement, so a concurrent
        // increment cannot slip between the check and the write.
        if (u.pointCount)
            sql += " AND " + pointParam + " >= point_count AND " + pointParam + " <= read_count + " + inc;
        sql += " RETURNING " + std::string(kPresentColumns);
        auto r = db->Run(sql, params, SqlAccess::Write);
        if (!r.ok()) return Fail(r.error());
        if (!r->rows.empty()) return UpdateResult{ChangeOutcome::Done, PresentFrom(r->rows[0])};
        // Nothing changed: say why. The record may change meanwhile; the answer is then still
        // one that was true an instant ago.
        auto current = GetPresent(objectId);
        if (!current.ok()) return Fail(current.error());
        if (!*current) return UpdateResult{ChangeOutcome::NotFound, {}};
        if (u.requiredOwner && (*current)->userName != *u.requiredOwner) return UpdateResult{ChangeOutcome::NotOwner, {}};
        return UpdateResult{ChangeOutcome::OutOfRange, {}};
    }

    Result<ChangeOutcome> DeletePresent(const std::string& objectId, const std::string& owner) override {
        auto r = db->Run("DELETE FROM presents WHERE object_id = " + P(1) + " AND user_name = " + P(2) +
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

    std::unique_ptr<SqlDatabase> db;
};

}  // namespace

Result<std::unique_ptr<Store>> OpenStore(const std::string& url, int connections) {
    Result<std::unique_ptr<SqlDatabase>> db = Fail("");
    if (url.rfind("sqlite:", 0) == 0) {
        std::string path = url.substr(7);
        if (path.empty()) return Fail("sqlite: no file name in " + url);
        std::error_code ec;
        auto parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        if (ec) return Fail("sqlite: cannot create " + parent.string() + ": " + ec.message());
        db = OpenSqliteDatabase(path);
    } else if (url.rfind("postgres://", 0) == 0 || url.rfind("postgresql://", 0) == 0) {
        db = OpenPostgresDatabase(url, connections);
    } else {
        return Fail("unknown database URL (expected sqlite:PATH or postgres://...)");
    }
    if (!db.ok()) return Fail(db.error());
    auto store = std::make_unique<SqlStore>(std::move(db.value()));
    if (auto r = store->Migrate(); !r.ok()) return Fail("schema: " + r.error());
    return std::unique_ptr<Store>(std::move(store));
}

}  // namespace VelbrookServer
