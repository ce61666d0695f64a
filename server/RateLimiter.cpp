/*
 * Each call tops up the key's bucket from the time since its last update and then spends a token,
 * so no timer is needed; one mutex guards the whole map.
 */
#include "server/RateLimiter.h"

#include <algorithm>

namespace VelbrookServer {

RateLimiter::RateLimiter(double perMinute, double burst, size_t maxKeys)
    : perSecond(perMinute / 60.0), burst(burst), maxKeys(maxKeys) {}

double RateLimiter::Refill(Bucket& bucket, std::chrono::steady_clock::time_point now) const {
    double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
    // At 30 per minute perSecond is 0.5, so 4 seconds add 2 tokens.
    bucket.tokens = std::min(burst, bucket.tokens + elapsed * perSecond);
    bucket.updated = now;
    return bucket.tokens;
}

bool RateLimiter::Allow(const std::string& key) {
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex);
    if (buckets.size() >= maxKeys) {
        for (auto it = buckets.begin(); it != buckets.end();) {
            // A full bucket behaves like a new one, so erasing it changes no later answer.
            if (Refill(it->second, now) >= burst) it = buckets.erase(it);
            else ++it;
        }
    }
    auto [it, inserted] = buckets.try_emplace(key, Bucket{burst, now});
    Bucket& bucket = it->second;
    if (!inserted) Refill(bucket, now);
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

}  // namespace VelbrookServer
