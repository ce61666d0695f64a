/*
 * Keeps a secret key in a private file and uses it to seal named values as text with AES-256-GCM.
 * ReadOrCreateKeyFile reads the key and, only when the file is missing, makes one under a
 * temporary name and moves it into place. Seal encodes nonce, ciphertext and tag as Base64 after a
 * prefix, and Unseal takes the same layout apart. The name is authenticated but not stored, so a
 * value opens only with the name and key it was sealed with.
 */
#include "engine/services/SecretCipher.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace Engine::Secrets {

namespace {

// Both sizes are part of the stored format: changing either makes existing sealed values
// unreadable.
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;

std::string Errno() { return std::strerror(errno); }

// Closes its descriptor on every return path. It must not be copied, since both copies would close
// the same descriptor.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// `ctx` is null when allocation fails, so users test it first; freeing null is harmless.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

std::string ModeText(mode_t mode) {
    // The mask drops the file-type bits and keeps the permissions, such as "0644".
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// `missing` tells the one refusal that ReadOrCreateKeyFile may cure.
Result<SecretKey> ReadKey(const std::string& path, bool& missing) {
    missing = false;
    Fd file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        if (errno == ENOENT) {
            missing = true;
            return Fail("the key file " + path + " is missing");
        }
        if (errno == ELOOP) return Fail("the key file " + path + " is a symbolic link; refusing to use it");
        return Fail("the key file " + path + " cannot be opened: " + Errno());
    }
    struct stat st {};
    // Examines the open descriptor, not the path, so the checks hold for the very file read below
    // even if the path is replaced meanwhile.
    if (::fstat(file.fd, &st) != 0) return Fail("the key file " + path + " cannot be examined: " + Errno());
    if (!S_ISREG(st.st_mode)) return Fail("the key file " + path + " is not a regular file; refusing to use it");
    if (st.st_uid != ::geteuid()) {
        return Fail("the key file " + path + " belongs to user " + std::to_string(st.st_uid) +
                    ", not to this one; refusing to use it");
    }
    // A key that others could read protects nothing any more: say so rather than tighten the mode
    // quietly, as whoever read it can open every value sealed with it.
    if ((st.st_mode & 077) != 0) {
        return Fail("the key file " + path + " can be read or written by other users (mode " + ModeText(st.st_mode) +
                    "); refusing to use it. If no one else can have read it, make it private (chmod 600); "
                    "otherwise delete it, and the secrets kept with it are lost");
    }
    if (st.st_size != static_cast<off_t>(SecretKey::kBytes)) {
        return Fail("the key file " + path + " is damaged: " + std::to_string(st.st_size) + " bytes, " +
                    std::to_string(SecretKey::kBytes) + " expected");
    }
    SecretKey key;
    std::size_t got = 0;
    // A read may be interrupted or return only part of the key. Zero means the file shrank after
    // the size check; errno says nothing then, hence the fixed text.
    while (got < SecretKey::kBytes) {
        ssize_t n = ::read(file.fd, key.bytes + got, SecretKey::kBytes - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail("the key file " + path + " cannot be read: " + (n < 0 ? Errno() : "it got shorter"));
        got += static_cast<std::size_t>(n);
    }
    return key;
}

// A write may take fewer bytes than asked: if 20 of 32 are taken, the next round writes the other
// 12.
bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Moves `from` to `to` unless `to` exists. EEXIST when it does.
int LinkWithoutReplacing(const std::string& from, const std::string& to) {
    // The check and the move are one atomic step, so of two processes creating a key at once
    // exactly one succeeds.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    // Some file systems lack RENAME_NOREPLACE; a hard link refuses to replace as well.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    // The key is in place even if the temporary name could not be removed, so that failure is not
    // reported.
    return 0;
}

// Writes and syncs the whole key under a temporary name first, so `path` never names a partly
// written key.
Result<SecretKey> CreateKey(const std::string& path) {
    // Same folder as the key, because neither a rename nor a hard link can cross file systems.
    const std::string temporary = path + ".new-" + std::to_string(::getpid());
    // A temporary file of this process id is left only by a crashed process of the same id.
    ::unlink(temporary.c_str());
    SecretKey key;
    if (RAND_bytes(key.bytes, SecretKey::kBytes) != 1) return Fail("no key for " + path + ": the random generator failed");
    {
        // The file is private from the moment it exists; a later chmod alone would leave a gap in
        // which others could open it.
        Fd file{::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600)};
        if (file.fd < 0) return Fail("the key file " + path + " cannot be created: " + Errno());
        // The umask can only have narrowed 0600; this undoes a narrowing that would lock the owner out.
        bool written = ::fchmod(file.fd, 0600) == 0 && WriteAll(file.fd, key.bytes, SecretKey::kBytes) &&
                       ::fsync(file.fd) == 0;
        if (!written) {
            // Taken before the unlink, which may overwrite errno.
            std::string why = Errno();
            ::unlink(temporary.c_str());
            return Fail("the key file " + path + " cannot be written: " + why);
        }
    }
    int linked = LinkWithoutReplacing(temporary, path);
    // Another process got there first. Its key is used and the one made here dropped, so both
    // processes seal with the same key.
    if (linked == EEXIST) {
        ::unlink(temporary.c_str());
        bool missing = false;
        return ReadKey(path, missing);
    }
    if (linked != 0) {
        ::unlink(temporary.c_str());
        return Fail("the key file " + path + " cannot be put in place: " + std::strerror(linked));
    }
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // The new name survives a power loss only once its folder is synced; otherwise values could
    // outlive the key that opens them. When this fails the key file stays, and a later call reads
    // it.
    Fd dir{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0 || ::fsync(dir.fd) != 0) return Fail("the folder of the key file " + path + " cannot be synced: " + Errno());
    return key;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(const std::vector<unsigned char>& bytes) {
    // Four characters for each started group of three bytes: 33 bytes give 44. EVP_EncodeBlock
    // also writes a final zero, which falls on the string's own terminator and is not counted in
    // `n`.
    std::string text((bytes.size() + 2) / 3 * 4, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

// Strict: whole quads of the standard alphabet, '=' only as the padding of the last one.
// EVP_DecodeBlock alone would skip whitespace and keep the padding's zero bytes.
std::optional<std::vector<unsigned char>> FromBase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        // strchr also finds the alphabet's terminating zero, so a zero character needs its own
        // test.
        if (std::strchr(kAlphabet, text[i]) == nullptr || text[i] == '\0') return std::nullopt;
    }
    std::vector<unsigned char> bytes(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0 || static_cast<std::size_t>(n) != bytes.size()) return std::nullopt;
    // The decoder gives three bytes for each quad, padding included: "QQ==" decodes to 3 bytes,
    // and removing 2 leaves the real one.
    bytes.resize(bytes.size() - padding);
    return bytes;
}

}  // namespace

SecretKey::SecretKey(const SecretKey& other) { std::memcpy(bytes, other.bytes, kBytes); }

SecretKey& SecretKey::operator=(const SecretKey& other) {
    std::memcpy(bytes, other.bytes, kBytes);
    return *this;
}

// A plain memset on a dying object may be optimised away; OPENSSL_cleanse is not. Each copy of a
// key wipes its own bytes.
SecretKey::~SecretKey() { OPENSSL_cleanse(bytes, kBytes); }

Result<SecretKey> ReadKeyFile(const std::string& path) {
    bool missing = false;
    return ReadKey(path, missing);
}

Result<SecretKey> ReadOrCreateKeyFile(const std::string& path) {
    bool missing = false;
    auto key = ReadKey(path, missing);
    // Any refusal other than a missing file is passed on: replacing a damaged or exposed key would
    // make the values sealed with it unopenable.
    if (key || !missing) return key;
    return CreateKey(path);
}

Result<std::string> Seal(const SecretKey& key, std::string_view name, std::string_view value) {
    // One buffer holds nonce, ciphertext and tag. GCM ciphertext is as long as its input, so a
    // 5-byte value takes 12 + 5 + 16 = 33 bytes.
    std::vector<unsigned char> out(kNonceBytes + value.size() + kTagBytes);
    unsigned char* nonce = out.data();
    unsigned char* body = nonce + kNonceBytes;
    unsigned char* tag = body + value.size();
    // GCM loses its protection if a nonce repeats under one key, so each call draws a new one;
    // sealing a value twice gives different texts.
    if (RAND_bytes(nonce, kNonceBytes) != 1) return Fail("no random nonce: the random generator failed");
    CipherContext c;
    int n = 0;
    // The order matters: the update without an output buffer feeds in the name and must precede
    // the value, and the tag exists only after the final call.
    bool sealed = c.ctx != nullptr && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.bytes, nonce) == 1 &&
                  EVP_EncryptUpdate(c.ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(name.data()),
                                    static_cast<int>(name.size())) == 1 &&
                  EVP_EncryptUpdate(c.ctx, body, &n, reinterpret_cast<const unsigned char*>(value.data()),
                                    static_cast<int>(value.size())) == 1 &&
                  EVP_EncryptFinal_ex(c.ctx, body + n, &n) == 1 &&
                  EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
    if (!sealed) return Fail("AES-256-GCM failed");
    return std::string(kSealedPrefix) + ToBase64(out);
}

Result<std::string> Unseal(const SecretKey& key, std::string_view name, std::string_view sealed) {
    // These messages begin with a verb, so the caller has to supply the subject.
    if (sealed.substr(0, kSealedPrefix.size()) != kSealedPrefix) return Fail("is damaged: it does not start with v1:");
    auto bytes = FromBase64(sealed.substr(kSealedPrefix.size()));
    if (!bytes) return Fail("is damaged: its text after v1: is not Base64");
    // Keeps the unsigned subtraction below from wrapping. Exactly 28 bytes is allowed: that is a
    // sealed empty value.
    if (bytes->size() < kNonceBytes + kTagBytes) return Fail("is damaged: too short to be sealed");
    const unsigned char* nonce = bytes->data();
    const unsigned char* body = nonce + kNonceBytes;
    const std::size_t bodySize = bytes->size() - kNonceBytes - kTagBytes;
    unsigned char* tag = bytes->data() + kNonceBytes + bodySize;
    std::string value(bodySize, '\0');
    CipherContext c;
    int n = 0;
    // Mirrors Seal's order. The decrypted bytes are still unverified here; the tag is only set for
    // the final call to compare.
    bool ready = c.ctx != nullptr && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.bytes, nonce) == 1 &&
                 EVP_DecryptUpdate(c.ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(name.data()),
                                   static_cast<int>(name.size())) == 1 &&
                 EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(value.data()), &n, body,
                                   static_cast<int>(bodySize)) == 1 &&
                 EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) == 1;
    if (!ready) return Fail("cannot be decrypted: AES-256-GCM failed");
    // Fails when the key, name, nonce, ciphertext or tag differs from sealing, so nothing may be
    // returned before it succeeds.
    if (EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(value.data()) + n, &n) != 1) {
        OPENSSL_cleanse(value.data(), value.size());
        return Fail("does not open with the key file: it was altered, or the key file was replaced");
    }
    return value;
}

}  // namespace Engine::Secrets
