#pragma once
// Passwords, session tokens and object ids (libsodium).
#include <optional>
#include <string>

namespace VelbrookServer {

class Secrets {
public:
    // Call once before any other function; false when libsodium cannot start.
    static bool Init();

    // Argon2id (t = 2, m = 19 MiB, p = 1) in libsodium's encoded form. At most two hashes run at
    // once, which bounds the memory a burst of sign-ups and log-ins can take.
    static std::optional<std::string> HashPassword(const std::string& password);
    static bool VerifyPassword(const std::string& encodedHash, const std::string& password);
    // Spends the time of a verification, for log-ins of unknown users.
    static void VerifyNothing(const std::string& password);

    // 32 random bytes as 64 lower-case hex digits.
    static std::string NewSessionToken();
    // What the store keeps of a token: SHA-256, hex.
    static std::string HashToken(const std::string& token);
    // 10 characters from [0-9A-Za-z].
    static std::string NewObjectId();

    // Comparison whose time does not depend on where the strings differ.
    static bool ConstantTimeEqual(const std::string& a, const std::string& b);
};

}  // namespace VelbrookServer
