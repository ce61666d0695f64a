/*
 * Keeps users by token hash in shards, each under its own lock. Find serves an entry until
 * forgetAt on the steady clock or the session's end on the wall clock, whichever comes first.
 * Erase leaves an ended marker, which Put does not overwrite while it lasts.
 */
#include "server/SessionCache.h"

#include <algorithm>
#include <functional>

namespace VelbrookServer {

// The default 200000 over 64 shards gives 3125 each; the minimum of 1 covers capacities below 64.
SessionCache::SessionCache(std::chrono::milliseconds lifetime, size_t capacity)
    : lifetime(lifetime), perShard(std::max<size_t>(1, capacity / kShards)) {}

SessionCache::Shard& SessionCache::ShardOf(const std::string& tokenHash) {
    return shards[std::hash<std::string>{}(tokenHash) % kShards];
}

std::optional<UserRow> SessionCache::Find(const std::string& tokenHash, int64_t nowMs) {
    if (lifetime.count() <= 0) return std::nullopt;
    Shard& shard = ShardOf(tokenHash);
    std::lock_guard lock(shard.mutex);
    auto it = shard.entries.find(tokenHash);
    if (it == shard.entries.end()) return std::nullopt;
    if (std::chrono::steady_clock::now() >= it->second.forgetAt) {
        shard.entries.erase(it);
        return std::nullopt;
    }
    // An ended entry stays in the map here, because erasing it would let a late Put through.
    if (it->second.ended || nowMs >= it->second.expiresAtMs) return std::nullopt;
    return it->second.user;
}

void SessionCache::Put(const std::string& tokenHash, const SessionUser& session) {
    if (lifetime.count() <= 0) return;
    auto now = std::chrono::steady_clock::now();
    Shard& shard = ShardOf(tokenHash);
    std::lock_guard lock(shard.mutex);
    if (shard.entries.size() >= perShard) {
        std::erase_if(shard.entries, [&](const auto& e) { return now >= e.second.forgetAt; });
        // Still full: the cache is a shortcut, not a record, so any entry may go.
        if (shard.entries.size() >= perShard) shard.entries.erase(shard.entries.begin());
    }
    auto [it, inserted] = shard.entries.try_emplace(tokenHash, Entry{session.user, session.expiresAt, now + lifetime});
    // With a lifetime of 5 s, a Put 2 s after the log-out is dropped; one at 5 s replaces the
    // marker.
    if (!inserted && !(it->second.ended && now < it->second.forgetAt))
        it->second = Entry{session.user, session.expiresAt, now + lifetime};
}

void SessionCache::Erase(const std::string& tokenHash) {
    if (lifetime.count() <= 0) return;
    Shard& shard = ShardOf(tokenHash);
    std::lock_guard lock(shard.mutex);
    // Written even when the token was not cached, since a look-up may be about to Put it.
    shard.entries.insert_or_assign(tokenHash, Entry{{}, 0, std::chrono::steady_clock::now() + lifetime, true});
}

}  // namespace VelbrookServer
