#pragma once
// Sessions looked up recently, so that most requests make no database call for theirs. An entry
// lives at most `lifetime` and never past the session's end. A log-out through this process
// removes its entry at once; one through another process on the same database takes effect here
// when the entry runs out, at most `lifetime` later. Thread-safe; spread over shards with a lock
// each, so that threads rarely wait for one another.
#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/Store.h"

namespace VelbrookServer {

class SessionCache {
public:
    // lifetime 0: remembers nothing.
    explicit SessionCache(std::chrono::milliseconds lifetime, size_t capacity = 200000);

    // nowMs: the wall clock, in milliseconds since the epoch (as sessions' ends are).
    std::optional<UserRow> Find(const std::string& tokenHash, int64_t nowMs);
    void Put(const std::string& tokenHash, const SessionUser& session);
    void Erase(const std::string& tokenHash);

private:
    struct Entry {
        UserRow user;
        int64_t expiresAtMs;
        std::chrono::steady_clock::time_point forgetAt;
        // Left by Erase for a lifetime, so that a look-up that raced the log-out cannot put the
        // session back.
        bool ended = false;
    };
    struct alignas(64) Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Entry> entries;
    };
    static constexpr size_t kShards = 64;

    Shard& ShardOf(const std::string& tokenHash);

    std::chrono::milliseconds lifetime;
    size_t perShard;
    std::array<Shard, kShards> shards;
};

}  // namespace VelbrookServer
