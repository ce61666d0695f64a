/*
 * Turns a serialised record into the text kept in the preferences store and back. On the way out
 * Encode runs Encryptor and then ToBase64; on the way in Decode runs FromBase64 and then decrypts
 * the resulting buffer in place. Encryption and decryption both call SetUp first, which refills
 * the shared Cipher with key and IV, so one object can serve only one call at a time. Malformed
 * stored text and failed decryption come back as failed Results, while a failed encryption or
 * context allocation throws.
 */
#include "records/LocalDataCreater.h"

#include "records/KeyDerivation.h"

#include <openssl/evp.h>

#include <array>
#include <cstring>

namespace Velbrook {

// Owns the OpenSSL context for the life of the object; each encryption or decryption initialises
// it again, so no cipher state carries over between calls. Defining it here keeps OpenSSL out of
// the header.
struct LocalDataCreater::Cipher {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::array<uint8_t, 16> key{};
    std::array<uint8_t, 16> iv{};
    ~Cipher() { EVP_CIPHER_CTX_free(ctx); }
};

LocalDataCreater::LocalDataCreater(Engine::PreferencesStore& store) : LocalDataCreater(store, Settings()) {}

LocalDataCreater::LocalDataCreater(Engine::PreferencesStore& store, Settings settings)
    : store(store), settings(std::move(settings)), cipher(std::make_unique<Cipher>()) {
    if (!cipher->ctx) throw std::bad_alloc();
}

// Must stay in this file: unique_ptr needs the complete Cipher to destroy it, and the header only
// declares it.
LocalDataCreater::~LocalDataCreater() = default;

namespace {

std::span<const uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

void LocalDataCreater::SetUp() {
    // One PBKDF2 output stream: bytes 0-15 are the key, 16-31 the IV. Derived in full on every
    // call, by design (see the header).
    std::array<uint8_t, 32> stream;
    Pbkdf2HmacSha1(BytesOf(settings.password), BytesOf(settings.salt), settings.iterations, stream);
    std::copy(stream.begin(), stream.begin() + 16, cipher->key.begin());
    std::copy(stream.begin() + 16, stream.end(), cipher->iv.begin());
}

std::vector<uint8_t> LocalDataCreater::Encryptor(std::span<const uint8_t> plaintext) {
    SetUp();
    // PKCS#7 padding adds 1 to 16 bytes, so 16 spare bytes are enough: 20 bytes of plaintext
    // become 32, and 32 become 48. The resize below trims the rest.
    std::vector<uint8_t> out(plaintext.size() + 16);
    int n = 0, tail = 0;
    if (EVP_EncryptInit_ex(cipher->ctx, EVP_aes_128_cbc(), nullptr, cipher->key.data(), cipher->iv.data()) != 1 ||
        EVP_EncryptUpdate(cipher->ctx, out.data(), &n, plaintext.data(), static_cast<int>(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(cipher->ctx, out.data() + n, &tail) != 1)
        throw std::runtime_error("encryption failed");
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

Engine::Result<std::vector<uint8_t>> LocalDataCreater::Decryptore(std::span<const uint8_t> ciphertext) {
    std::vector<uint8_t> bytes(ciphertext.begin(), ciphertext.end());
    auto done = DecryptInPlace(bytes);
    if (!done) return Engine::Fail(done.error());
    return bytes;
}

Engine::Result<void> LocalDataCreater::DecryptInPlace(std::vector<uint8_t>& bytes) {
    SetUp();
    if (bytes.empty() || bytes.size() % 16 != 0)
        return Engine::Fail("ciphertext of " + std::to_string(bytes.size()) + " bytes is not a whole number of blocks");
    // In place is safe here: one update over whole blocks holds the last block back and writes
    // each plaintext block over its own ciphertext block, never ahead of what it reads.
    int n = 0, tail = 0;
    if (EVP_DecryptInit_ex(cipher->ctx, EVP_aes_128_cbc(), nullptr, cipher->key.data(), cipher->iv.data()) != 1 ||
        EVP_DecryptUpdate(cipher->ctx, bytes.data(), &n, bytes.data(), static_cast<int>(bytes.size())) != 1)
        return Engine::Fail("decryption failed");
    // The final step checks and strips the padding of the held-back block. For 32 bytes of
    // ciphertext n is 16 here and tail comes out between 0 and 15. On failure the buffer may
    // already be partly overwritten, so callers drop it.
    if (EVP_DecryptFinal_ex(cipher->ctx, bytes.data() + n, &tail) != 1)
        return Engine::Fail("decryption failed: bad padding (damaged value or another password)");
    bytes.resize(static_cast<size_t>(n + tail));
    return {};
}

std::string LocalDataCreater::Encode(std::span<const uint8_t> plaintext) { return ToBase64(Encryptor(plaintext)); }

Engine::Result<std::vector<uint8_t>> LocalDataCreater::Decode(std::string_view stored) {
    auto bytes = FromBase64(stored);
    if (!bytes) return Engine::Fail(bytes.error());
    auto done = DecryptInPlace(*bytes);
    if (!done) return Engine::Fail(done.error());
    return std::move(*bytes);
}

bool LocalDataCreater::Store(const std::string& key, const std::string& value) {
    return store.SetString(key, value) == Engine::WriteStatus::Ok;
}

void LocalDataCreater::Delete(const std::string& key) { (void)store.DeleteKey(key); }

namespace {

// A character's position is its six-bit value. Both the encoding pairs and the decoding table are
// built from this string, which keeps them inverse to each other.
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string LocalDataCreater::ToBase64(std::span<const uint8_t> bytes) {
    // Two output characters per 12 input bits, so a group of three bytes is two lookups.
    static const std::array<std::array<char, 2>, 4096> pairs = [] {
        std::array<std::array<char, 2>, 4096> t;
        // Entry i holds the characters for its upper and lower six bits: entry 77 is 'B', 'N',
        // from 1 * 64 + 13.
        for (size_t i = 0; i < t.size(); ++i) t[i] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
        return t;
    }();
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    char* o = out.data();
    const uint8_t* p = bytes.data();
    size_t whole = bytes.size() / 3 * 3;
    for (size_t i = 0; i < whole; i += 3, o += 4) {
        uint32_t group = static_cast<uint32_t>(p[i]) << 16 | static_cast<uint32_t>(p[i + 1]) << 8 | p[i + 2];
        std::memcpy(o, pairs[group >> 12].data(), 2);
        std::memcpy(o + 2, pairs[group & 0xfff].data(), 2);
    }
    size_t rest = bytes.size() - whole;
    if (rest) {
        // One or two bytes are left; missing bytes count as zero bits. The single byte 77 gives
        // the group 77 << 16, hence the values 19 and 16 and the text TQ==.
        uint32_t group = static_cast<uint32_t>(p[whole]) << 16 | (rest == 2 ? static_cast<uint32_t>(p[whole + 1]) << 8 : 0);
        o[0] = kAlphabet[group >> 18];
        o[1] = kAlphabet[(group >> 12) & 63];
        o[2] = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        o[3] = '=';
    }
    return out;
}

Engine::Result<std::vector<uint8_t>> LocalDataCreater::FromBase64(std::string_view text) {
    static const std::array<int8_t, 256> table = [] {
        std::array<int8_t, 256> t;
        t.fill(-1);
        for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
        return t;
    }();
    // Every four characters that are not white space give at most three bytes.
    std::vector<uint8_t> out(text.size() / 4 * 3);
    uint8_t* o = out.data();
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    uint32_t group = 0;
    int have = 0, padding = 0;
    for (size_t i = 0; i < n;) {
        // Whole groups of four alphabet characters, the bulk of any stored value. Anything else
        // (white space, '=', a stray character, a group split by white space) goes one
        // character at a time below.
        if (have == 0 && padding == 0 && n - i >= 4) {
            int32_t a = table[p[i]], b = table[p[i + 1]], c = table[p[i + 2]], d = table[p[i + 3]];
            // A character outside the alphabet maps to -1, whose sign bit survives the OR, so one
            // comparison checks all four.
            if ((a | b | c | d) >= 0) {
                uint32_t g = static_cast<uint32_t>(a) << 18 | static_cast<uint32_t>(b) << 12 | static_cast<uint32_t>(c) << 6 |
                             static_cast<uint32_t>(d);
                o[0] = static_cast<uint8_t>(g >> 16);
                o[1] = static_cast<uint8_t>(g >> 8);
                o[2] = static_cast<uint8_t>(g);
                o += 3;
                i += 4;
                continue;
            }
        }
        uint8_t c = p[i++];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            if (have < 2 || ++padding > 2) return Engine::Fail("not Base64: misplaced '='");
            // Shifts in six zero bits so that the real bytes land where a full group has them:
            // TQ== yields only the byte 77, TWE= yields 77 and 97.
            group <<= 6;
            if (++have == 4) {
                *o++ = static_cast<uint8_t>(group >> 16);
                if (padding == 1) *o++ = static_cast<uint8_t>(group >> 8);
                have = 0;
                group = 0;
            }
            continue;
        }
        // The padding count is never reset, so once an '=' is seen only white space or the second
        // '=' of the same group may follow.
        if (padding) return Engine::Fail("not Base64: text after '='");
        if (table[c] < 0) return Engine::Fail("not Base64: unexpected character");
        group = (group << 6) | static_cast<uint32_t>(table[c]);
        if (++have == 4) {
            o[0] = static_cast<uint8_t>(group >> 16);
            o[1] = static_cast<uint8_t>(group >> 8);
            o[2] = static_cast<uint8_t>(group);
            o += 3;
            have = 0;
            group = 0;
        }
    }
    if (have != 0) return Engine::Fail("not Base64: length is not a multiple of 4");
    // White space and padding make the text longer than its bytes need, so the surplus is cut off
    // here.
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

}  // namespace Velbrook
