#pragma once
// The profile's own protection of secrets (see SecretStore.h): the key file and AES-256-GCM.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace Engine::Secrets {

// 256 bits, wiped when dropped so that no copy outlives its use.
class SecretKey {
public:
    static constexpr std::size_t kBytes = 32;
    SecretKey() = default;
    SecretKey(const SecretKey& other);
    SecretKey& operator=(const SecretKey& other);
    ~SecretKey();
    unsigned char bytes[kBytes] = {};
};

// Reads the key file, creating nothing. Refuses, with a message naming the file: a missing file,
// a symbolic link, anything but a regular file, a file of another user, one that others may read
// or write (any group or other bit), one not exactly 32 bytes long.
Result<SecretKey> ReadKeyFile(const std::string& path);

// As ReadKeyFile, but a missing file is created first: 32 random bytes written to a temporary
// file opened with O_CREAT | O_EXCL and mode 0600, synced, then linked to `path` without
// replacing anything (a key file another process made meanwhile wins and is read instead), and
// the folder synced, so that a crash leaves either no key file or a whole one.
Result<SecretKey> ReadOrCreateKeyFile(const std::string& path);

// "v1:" + Base64(nonce | ciphertext | tag): 12 random bytes of nonce, a 16-byte tag, and `name`
// as associated data. Fails only when the random generator does.
Result<std::string> Seal(const SecretKey& key, std::string_view name, std::string_view value);

// The value sealed under `name`. Damaged text (no "v1:", bad Base64, too short) and a value that
// does not authenticate (altered, sealed under another name or with another key) are errors.
Result<std::string> Unseal(const SecretKey& key, std::string_view name, std::string_view sealed);

constexpr std::string_view kSealedPrefix = "v1:";

}  // namespace Engine::Secrets
