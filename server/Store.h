#pragma once
// The storage behind the server: users, sessions and the "Present" class.
//
// Contract for every implementation:
// - each call is one transaction; a call that returned successfully is durable against a crash
//   of the process;
// - UpdatePresent and CountRead are atomic: concurrent reads counted from any number of
//   connections or processes all count, and their conditions (owner, PointCount range, the time
//   since the reader's last counted read) are checked against the rows they change, not against
//   an earlier read;
// - everything a call depends on is in the database, so several processes may share one;
// - a failure that passes by itself (the database is down, slow, full or read-only) is reported
//   with an error for which IsUnavailable() holds; every database call has a deadline;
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

// An owner's change to one record. Unset members are left alone.
struct PresentUpdate {
    std::optional<std::optional<std::string>> playerName;  // set, or clear with nullopt inside
    std::optional<std::optional<std::string>> message;
    std::optional<int64_t> pointCount;  // must end between the old PointCount and ReadCount
    std::string requiredOwner;  // the record's UserName must equal it
    int64_t now = 0;
};

enum class ChangeOutcome { Done, NotFound, NotOwner, OutOfRange };

struct UpdateResult {
    ChangeOutcome outcome = ChangeOutcome::Done;
    PresentRow row;  // the record after the change, when Done
};

// A read to count: ReadCount + 1 on behalf of a reader who is not the record's owner, at most
// once per intervalMs for one reader and record (0: no such bound).
struct ReadCount {
    std::string objectId;
    std::string readerId;    // the reader's user objectId
    std::string readerName;  // the reader's username: a record with this UserName is their own
    int64_t now = 0;
    int64_t intervalMs = 0;
};

enum class ReadOutcome { Counted, NotFound, OwnRecord, TooSoon };

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::Counted;
    PresentRow row;  // the record after the count, when Counted
};

struct SessionUser {
    UserRow user;  // without passwordHash
    int64_t expiresAt = 0;
};

// A bucket of `capacity` sign-ups that refills at `perMinute`, shared by every process on the
// database.
struct SignUpBudget {
    int64_t capacity = 0;
    int64_t perMinute = 0;
    int64_t now = 0;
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
    virtual Result<std::optional<SessionUser>> FindSessionUser(const std::string& tokenHash, int64_t now) = 0;
    virtual Result<bool> DeleteSession(const std::string& tokenHash) = 0;
    // Takes one sign-up from the shared budget; false when it is spent.
    virtual Result<bool> TakeSignUp(const SignUpBudget& budget) = 0;
    // Removes sessions expired at `now` and the memory of reads counted before `readsBefore`
    // (which no longer hold a reader back). Bounded work per call; true when more is left.
    virtual Result<bool> Purge(int64_t now, int64_t readsBefore) = 0;
    // Whether the database answers, within the deadline.
    virtual Result<void> Ping() = 0;

    // False when the objectId is taken.
    virtual Result<bool> CreatePresent(const PresentRow& row) = 0;
    virtual Result<std::optional<PresentRow>> GetPresent(const std::string& objectId) = 0;
    virtual Result<std::vector<PresentRow>> QueryPresents(const PresentQuery& query) = 0;
    virtual Result<UpdateResult> UpdatePresent(const std::string& objectId, const PresentUpdate& update) = 0;
    virtual Result<ReadResult> CountRead(const ReadCount& read) = 0;
    // owner: the record's UserName must equal it.
    virtual Result<ChangeOutcome> DeletePresent(const std::string& objectId, const std::string& owner) = 0;
};

struct StoreOptions {
    std::string url;  // "sqlite:PATH" or "postgres://..." / "postgresql://..."
    int connections = 16;        // PostgreSQL: the pool's size
    int readers = 32;            // SQLite: read connections at most (opened as needed)
    int64_t timeoutMs = 5000;    // the deadline of every database call
};

// Opens the database and creates or migrates the schema.
Result<std::unique_ptr<Store>> OpenStore(const StoreOptions& options);

// Failures that pass by themselves; answered 503 with Retry-After rather than 500.
Engine::Error Unavailable(const std::string& why);
bool IsUnavailable(const std::string& error);

// The SQL name of a column; the only way a name reaches a statement.
const char* ColumnSqlName(PresentColumn column);

}  // namespace VelbrookServer
