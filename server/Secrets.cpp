/*
 * Wraps libsodium for password hashing, random tokens and ids, and comparison. Hashing and
 * verifying both hold a HashSlot while they work, so further callers in the process block until a
 * slot is free. Tokens and digests go through Hex, which turns 32 bytes into 64 digits.
 */
#include "server/Secrets.h"

#include <sodium.h>

#include <condition_variable>
#include <mutex>

namespace VelbrookServer {
namespace {

constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19u * 1024 * 1024;
constexpr int kConcurrentHashes = 2;

std::mutex hashMutex;
std::condition_variable hashFree;
int hashesRunning = 0;

// Holds one of the kConcurrentHashes slots while it lives.
class HashSlot {
public:
    HashSlot() {
        std::unique_lock lock(hashMutex);
        // The condition is tested again under the lock after every wake-up, so a spurious one
        // cannot exceed the limit.
        hashFree.wait(lock, [] { return hashesRunning < kConcurrentHashes; });
        ++hashesRunning;
    }
    ~HashSlot() {
        {
            std::lock_guard lock(hashMutex);
            --hashesRunning;
        }
        // One slot came free, so one waiter is enough; the lock is already released, so that
        // thread need not wait for it.
        hashFree.notify_one();
    }
};

std::string Hex(const unsigned char* bytes, size_t n) {
    // sodium_bin2hex also writes a terminating NUL: 32 bytes need 65 characters, and pop_back
    // leaves 64.
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, n);
    out.pop_back();
    return out;
}

}  // namespace

bool Secrets::Init() { return sodium_init() >= 0; }

std::optional<std::string> Secrets::HashPassword(const std::string& password) {
    char out[crypto_pwhash_STRBYTES];
    HashSlot slot;
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return std::string(out);
}

bool Secrets::VerifyPassword(const std::string& encodedHash, const std::string& password) {
    HashSlot slot;
    return crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size()) == 0;
}

void Secrets::VerifyNothing(const std::string& password) {
    // Hashed once, on the first call, even with concurrent callers. HashPassword gives its slot
    // back before VerifyPassword takes one, so a thread never holds two.
    static const std::string dummy = HashPassword("no such user").value_or("");
    (void)VerifyPassword(dummy, password);
}

std::string Secrets::NewSessionToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return Hex(bytes, sizeof bytes);
}

std::string Secrets::HashToken(const std::string& token) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    return Hex(digest, sizeof digest);
}

std::string Secrets::NewObjectId() {
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string id(10, '0');
    // randombytes_uniform picks each index from 0 to 61 without the bias of a plain remainder.
    for (char& c : id) c = alphabet[randombytes_uniform(62)];
    return id;
}

bool Secrets::ConstantTimeEqual(const std::string& a, const std::string& b) {
    // sodium_memcmp reads the same number of bytes from both, so unequal lengths must be ruled out
    // first.
    if (a.size() != b.size()) return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace VelbrookServer
