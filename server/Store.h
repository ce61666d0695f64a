#pragma once
// The storage behind the server: users, sessions and the "Present" class.
//
// Contract for every implementation:
// - each call is one transaction; a call that returned successfully is durable against a crash
//   of the process;
// - UpdatePresent is one atomic statement: concurrent increments from any number of connections
//   or processes all count, and its conditions (owner, PointCount range) are checked against the
//   row it changes, not against an earlier read;
// - every value reaches SQL as a bound parameter; column names come only from PresentColumn;
// - thread-safe: calls may come from any number of threads at once.
// Dates are milliseconds since the Unix epoch (UTC).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Result.h"

namespace VelbrookServer {

using Engine::Result;

struct UserRow {
    std::string objectId;
    std::string username;
    std::string passwordHash;  // Argon2id, libsodium's encoded string
    int64_t createdAt = 0;
    int64_t updatedAt = 0;
};

struct PresentRow {
    std::string objectId;
    std::string userName;
    std::optional<std::string> playerName;
    std::optional<std::string> message;
    std::optional<int64_t> decoId;
    int64_t readCount = 0;
    int64_t pointCount = 0;
    int64_t createdAt = 0;
    int64_t updatedAt = 0;
};

enum class PresentColumn { ObjectId, UserName, PlayerName, Message, DecoId, ReadCount, PointCount, CreatedAt, UpdatedAt };

// A filter value: no value stands for "the key is not set".
using FilterValue = std::variant<std::monostate, int64_t, std::string>;

struct PresentFilter {
    PresentColumn column;
    bool notEqual = false;  // false: equal to value; true: not equal (unset keys are not equal)
    FilterValue value;
};

struct PresentOrder {
    PresentColumn column;
    bool descending = false;
};

struct PresentQuery {
    std::vector<PresentFilter> filters;  // all must hold
    std::vector<PresentOrder> order;     // the store appends objectId as the last tie-breaker
    int limit = 100;
    int64_t skip = 0;
};

// A change to one record. Unset members are left alone.
struct PresentUpdate {
    std::optional<std::optional<std::string>> playerName;  // set, or clear with nullopt inside
    std::optional<std::optional<std::string>> message;
    std::optional<int64_t> pointCount;  // must end between the old PointCount and the new ReadCount
    int64_t readCountIncrement = 0;
    // When set, the record's UserName must equal it (owner-only changes).
    std::optional<std::string> requiredOwner;
    int64_t now = 0;
};

enum class ChangeOutcome { Done, NotFound, NotOwner, OutOfRange };

struct UpdateResult {
    ChangeOutcome outcome = ChangeOutcome::Done;
    PresentRow row;  // the record after the change, when Done
};

class Store {
public:
    virtual ~Store() = default;

    // False when the username is taken.
    virtual Result<bool> CreateUser(const UserRow& user) = 0;
    virtual Result<std::optional<UserRow>> FindUserByName(const std::string& username) = 0;

    // tokenHash: a digest of the session token; the token itself is never stored.
    virtual Result<void> CreateSession(const std::string& tokenHash, const std::string& userId, int64_t createdAt,
                                       int64_t expiresAt) = 0;
    // The session's user, unless the session is unknown or expired at `now`.
    virtual Result<std::optional<UserRow>> FindSessionUser(const std::string& tokenHash, int64_t now) = 0;
    virtual Result<bool> DeleteSession(const std::string& tokenHash) = 0;

    // False when the objectId is taken.
    virtual Result<bool> CreatePresent(const PresentRow& row) = 0;
    virtual Result<std::optional<PresentRow>> GetPresent(const std::string& objectId) = 0;
    virtual Result<std::vector<PresentRow>> QueryPresents(const PresentQuery& query) = 0;
    virtual Result<UpdateResult> UpdatePresent(const std::string& objectId, const PresentUpdate& update) = 0;
    // owner: the record's UserName must equal it.
    virtual Result<ChangeOutcome> DeletePresent(const std::string& objectId, const std::string& owner) = 0;
};

// "sqlite:PATH" or "postgres://..." / "postgresql://...". Creates or migrates the schema.
Result<std::unique_ptr<Store>> OpenStore(const std::string& url, int connections);

// The SQL name of a column; the only way a name reaches a statement.
const char* ColumnSqlName(PresentColumn column);

}  // namespace VelbrookServer
