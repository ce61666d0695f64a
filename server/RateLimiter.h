#pragma once
// Token buckets keyed by client address: each key may spend `burst` at once and regains
// `perMinute` per minute. Thread-safe. Memory is bounded: when more than maxKeys addresses are
// tracked, those whose buckets have refilled are forgotten.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace VelbrookServer {

class RateLimiter {
public:
    RateLimiter(double perMinute, double burst, size_t maxKeys = 100000);

    // True and one token spent, or false when the key's bucket is empty.
    bool Allow(const std::string& key);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point updated;
    };
    double Refill(Bucket& bucket, std::chrono::steady_clock::time_point now) const;

    double perSecond;
    double burst;
    size_t maxKeys;
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
};

}  // namespace VelbrookServer
