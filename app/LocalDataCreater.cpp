/*
 * Encrypts bytes with AES-128-CBC, turns the ciphertext into Base64 text, and keeps such text in a
 * preferences store. Writing runs Encode, which calls Encryptor and then ToBase64; reading runs
 * ReadPlaintext, Decode, FromBase64 and Decryptore. Both directions call SetUp first, which
 * refills the key and IV in the shared Cipher, so one object must not serve two threads at once.
 * The text carries neither salt nor IV, so reading needs the same settings as writing.
 */
#include "app/LocalDataCreater.h"

#include <openssl/evp.h>

#include <array>

namespace Velbrook {

struct LocalDataCreater::Cipher {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::array<uint8_t, 16> key{};
    std::array<uint8_t, 16> iv{};
    ~Cipher() { EVP_CIPHER_CTX_free(ctx); }
};

LocalDataCreater::LocalDataCreater(Engine::PreferencesStore& store) : LocalDataCreater(store, Settings()) {}

LocalDataCreater::LocalDataCreater(Engine::PreferencesStore& store, Settings settings)
    : store(store), settings(std::move(settings)), cipher(std::make_unique<Cipher>()) {
    // OpenSSL reports a failed allocation as null; checking once here lets the other methods use
    // ctx unchecked.
    if (!cipher->ctx) throw std::bad_alloc();
}

// Defaulted here, where Cipher is complete, because the unique_ptr's deleter needs the full type.
LocalDataCreater::~LocalDataCreater() = default;

void LocalDataCreater::SetUp() {
    // One PBKDF2 output stream: bytes 0-15 are the key, 16-31 the IV.
    std::array<uint8_t, 32> stream;
    // SHA-1 yields 20 bytes a block, so 32 bytes take two blocks, each costing the full iteration
    // count.
    if (PKCS5_PBKDF2_HMAC(settings.password.data(), static_cast<int>(settings.password.size()),
                          reinterpret_cast<const unsigned char*>(settings.salt.data()), static_cast<int>(settings.salt.size()),
                          settings.iterations, EVP_sha1(), static_cast<int>(stream.size()), stream.data()) != 1)
        throw std::runtime_error("key derivation failed");
    std::copy(stream.begin(), stream.begin() + 16, cipher->key.begin());
    std::copy(stream.begin() + 16, stream.end(), cipher->iv.begin());
}

std::vector<uint8_t> LocalDataCreater::Encryptor(std::span<const uint8_t> plaintext) {
    SetUp();
    // Padding adds 1 to 16 bytes: 20 bytes become 32, and 32 become 48.
    std::vector<uint8_t> out(plaintext.size() + 16);
    int n = 0, tail = 0;
    // Update writes whole blocks and Final the padded last one after them: for 20 bytes n is 16
    // and tail is 16.
    if (EVP_EncryptInit_ex(cipher->ctx, EVP_aes_128_cbc(), nullptr, cipher->key.data(), cipher->iv.data()) != 1 ||
        EVP_EncryptUpdate(cipher->ctx, out.data(), &n, plaintext.data(), static_cast<int>(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(cipher->ctx, out.data() + n, &tail) != 1)
        throw std::runtime_error("encryption failed");
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

Engine::Result<std::vector<uint8_t>> LocalDataCreater::Decryptore(std::span<const uint8_t> ciphertext) {
    SetUp();
    // Padding makes even an empty plaintext one 16-byte block, so Encryptor never produces empty
    // output.
    if (ciphertext.empty() || ciphertext.size() % 16 != 0)
        return Engine::Fail("ciphertext of " + std::to_string(ciphertext.size()) + " bytes is not a whole number of blocks");
    std::vector<uint8_t> out(ciphertext.size() + 16);
    int n = 0, tail = 0;
    if (EVP_DecryptInit_ex(cipher->ctx, EVP_aes_128_cbc(), nullptr, cipher->key.data(), cipher->iv.data()) != 1 ||
        EVP_DecryptUpdate(cipher->ctx, out.data(), &n, ciphertext.data(), static_cast<int>(ciphertext.size())) != 1)
        return Engine::Fail("decryption failed");
    // Update holds back the last block until its padding is checked here: 48 bytes give n = 32 and
    // a tail of 0 to 15.
    if (EVP_DecryptFinal_ex(cipher->ctx, out.data() + n, &tail) != 1)
        return Engine::Fail("decryption failed: bad padding (damaged value or another password)");
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

std::string LocalDataCreater::Encode(std::span<const uint8_t> plaintext) { return ToBase64(Encryptor(plaintext)); }

Engine::Result<std::vector<uint8_t>> LocalDataCreater::Decode(std::string_view stored) {
    auto bytes = FromBase64(stored);
    // Malformed text returns here, before Decryptore spends a key derivation on it.
    if (!bytes) return Engine::Fail(bytes.error());
    return Decryptore(*bytes);
}

bool LocalDataCreater::Store(const std::string& key, const std::string& value) {
    return store.SetString(key, value) == Engine::WriteStatus::Ok;
}

void LocalDataCreater::Delete(const std::string& key) { (void)store.DeleteKey(key); }

Engine::Result<std::vector<uint8_t>> LocalDataCreater::ReadPlaintext(const std::string& key) {
    std::string text = store.GetString(key, "");
    // A missing key and an empty stored string both succeed with no bytes; a stored value that
    // decrypts to nothing fails below, so an empty success means nothing was stored.
    if (text.empty()) return std::vector<uint8_t>();
    auto plain = Decode(text);
    if (plain && plain->empty()) return Engine::Fail("the value decrypts to nothing");
    return plain;
}

std::string LocalDataCreater::ToBase64(std::span<const uint8_t> bytes) {
    // Four characters for each started group of three bytes: 4 bytes give 8. EVP_EncodeBlock also
    // writes a NUL after them, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

Engine::Result<std::vector<uint8_t>> LocalDataCreater::FromBase64(std::string_view text) {
    static const std::array<int8_t, 256> table = [] {
        std::array<int8_t, 256> t;
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
        return t;
    }();
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int have = 0, padding = 0;
    for (char ch : text) {
        auto c = static_cast<uint8_t>(ch);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            // '=' may stand only third or fourth in a group. After a padded group have is 0 again,
            // so a further '=' fails too.
            if (have < 2 || ++padding > 2) return Engine::Fail("not Base64: misplaced '='");
            group <<= 6;
            if (++have == 4) {
                out.push_back(static_cast<uint8_t>(group >> 16));
                // "QUI=" has one '=' and gives two bytes, 0x41 0x42; "QQ==" has two and gives only
                // 0x41.
                if (padding == 1) out.push_back(static_cast<uint8_t>(group >> 8));
                have = 0;
                group = 0;
            }
            continue;
        }
        if (padding) return Engine::Fail("not Base64: text after '='");
        if (table[c] < 0) return Engine::Fail("not Base64: unexpected character");
        group = (group << 6) | static_cast<uint32_t>(table[c]);
        if (++have == 4) {
            // Four 6-bit values make 24 bits, taken from the top: "TWFu" gives 0x4D616E, the bytes
            // of "Man".
            out.push_back(static_cast<uint8_t>(group >> 16));
            out.push_back(static_cast<uint8_t>(group >> 8));
            out.push_back(static_cast<uint8_t>(group));
            have = 0;
            group = 0;
        }
    }
    if (have != 0) return Engine::Fail("not Base64: length is not a multiple of 4");
    return out;
}

}  // namespace Velbrook
