// The save key derivation against OpenSSL's generic PBKDF2 (PKCS5_PBKDF2_HMAC over SHA-1):
// byte for byte over a table of passwords, salts, iteration counts and output lengths chosen at
// the HMAC and SHA-1 block edges, plus published answers and the installation's key and IV.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "records/KeyDerivation.h"
#include "tests/serial/SerialTestSupport.h"

using Velbrook::LocalDataCreater;
using Velbrook::Pbkdf2HmacSha1;

namespace {

std::span<const uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Hex(std::span<const uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

std::vector<uint8_t> Ours(const std::string& password, const std::string& salt, int iterations, size_t length) {
    std::vector<uint8_t> out(length);
    Pbkdf2HmacSha1(BytesOf(password), BytesOf(salt), iterations, out);
    return out;
}

std::vector<uint8_t> OpenSsl(const std::string& password, const std::string& salt, int iterations, size_t length) {
    std::vector<uint8_t> out(length);
    EXPECT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                                EVP_sha1(), static_cast<int>(out.size()), out.data()),
              1);
    return out;
}

std::string Printable(const std::string& s) {
    std::string shown = s.size() > 24 ? s.substr(0, 24) + "..." : s;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return "\"" + shown + "\" (" + std::to_string(s.size()) + " B)";
}

}  // namespace

// Every combination of the rows below. Passwords of 64 bytes go into the HMAC key block as
// they are, longer ones are hashed first. The first HMAC of each block hashes key block + salt
// + 4-byte index, so salts of 51 and 52 bytes put its padding on each side of the SHA-1 block
// edge (55 and 56 bytes of message after the key block). Lengths cover a part of one block, one
// block, the save's 32 bytes, two whole blocks, one byte into a third, and outputs of four
// blocks and more (the derivation advances up to four blocks together, then starts a new group).
TEST(Kdf, MatchesOpenSslOverTable) {
    const std::vector<std::string> passwords = {
        "",
        "_tulip_lamp_3927_",
        "password",
        std::string("pass\0word", 9),
        std::string(63, 'p'),
        std::string(64, 'q'),
        std::string(65, 'r'),
        "森のランプ、チューリップ、苔むした樫の木。" + std::string(100, '#'),
    };
    const std::vector<std::string> salts = {
        "",
        "_fern_oak_moss_",
        std::string("sa\0lt", 5),
        std::string(51, 's'),
        std::string(52, 't'),
        std::string(64, 'u'),
        std::string(200, 'v'),
    };
    const std::vector<int> iterationCounts = {1, 2, 3, 1000};
    const std::vector<size_t> lengths = {1, 19, 20, 21, 32, 40, 41, 80, 81, 100};

    for (const auto& password : passwords)
        for (const auto& salt : salts)
            for (int iterations : iterationCounts) {
                // The longest output once from OpenSSL; each shorter one must be its prefix,
                // which is how PBKDF2 defines a shorter output, and is also checked directly.
                const auto reference = OpenSsl(password, salt, iterations, lengths.back());
                for (size_t length : lengths) {
                    SCOPED_TRACE("password " + Printable(password) + ", salt " + Printable(salt) + ", " +
                                 std::to_string(iterations) + " iterations, " + std::to_string(length) + " B");
                    auto ours = Ours(password, salt, iterations, length);
                    EXPECT_EQ(Hex(ours), Hex(std::span(reference).first(length)));
                    if (length == 20 || length == 32) {
                        EXPECT_EQ(Hex(ours), Hex(OpenSsl(password, salt, iterations, length)));
                    }
                }
            }
}

// Answers published with the algorithm (RFC 6070), so the two implementations cannot agree on
// something else; each is also held against OpenSSL.
TEST(Kdf, PublishedAnswers) {
    struct Case {
        std::string password, salt;
        int iterations;
        std::string hex;
    };
    const std::vector<Case> cases = {
        {"password", "salt", 1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
        {"password", "salt", 2, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
        {"password", "salt", 4096, "4b007901b765489abead49d926f721d065a429c1"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("password " + Printable(c.password) + ", " + std::to_string(c.iterations) + " iterations");
        const size_t length = c.hex.size() / 2;
        EXPECT_EQ(Hex(Ours(c.password, c.salt, c.iterations, length)), c.hex);
        EXPECT_EQ(Hex(OpenSsl(c.password, c.salt, c.iterations, length)), c.hex);
    }
}

// The installation's password, salt and count give the key and IV every stored record was
// written with.
TEST(Kdf, DerivesTheSaveKeyAndIv) {
    const LocalDataCreater::Settings settings;
    const auto stream = Ours(settings.password, settings.salt, settings.iterations, 32);
    EXPECT_EQ(Hex(std::span(stream).first(16)), "511d00984bdc1a115707e1364720f981");
    EXPECT_EQ(Hex(std::span(stream).subspan(16)), "7506ab20e84ffadeddedcf1965d064aa");
    EXPECT_EQ(Hex(stream), Hex(OpenSsl(settings.password, settings.salt, settings.iterations, 32)));
}

// The store derives from its own settings, each of them: a ciphertext under other settings is
// the one OpenSSL gives with the key and IV OpenSSL derives from them.
TEST(Kdf, StoreEncryptsWithTheKeyOfItsSettings) {
    auto prefs = Engine::NewMemoryPreferences();
    const std::vector<uint8_t> plain = {'r', 'e', 'c', 'o', 'r', 'd', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::vector<LocalDataCreater::Settings> variants = {
        {"_tulip_lamp_3927_", "_fern_oak_moss_", 2},
        {"another password", "_fern_oak_moss_", 1000},
        {"_tulip_lamp_3927_", "another salt", 1000},
    };
    for (const auto& settings : variants) {
        SCOPED_TRACE(settings.password + " / " + settings.salt + " / " + std::to_string(settings.iterations));
        const auto stream = OpenSsl(settings.password, settings.salt, settings.iterations, 32);
        std::vector<uint8_t> expected(plain.size() + 16);
        int n = 0, tail = 0;
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, stream.data(), stream.data() + 16), 1);
        EXPECT_EQ(EVP_EncryptUpdate(ctx, expected.data(), &n, plain.data(), static_cast<int>(plain.size())), 1);
        EXPECT_EQ(EVP_EncryptFinal_ex(ctx, expected.data() + n, &tail), 1);
        EVP_CIPHER_CTX_free(ctx);
        expected.resize(static_cast<size_t>(n + tail));

        LocalDataCreater store(*prefs, settings);
        EXPECT_EQ(Hex(store.Encryptor(plain)), Hex(expected));
    }
}

// Writes exactly the requested bytes, and refuses a count OpenSSL refuses too.
TEST(Kdf, OutputBoundsAndBadCounts) {
    std::vector<uint8_t> buffer(64, 0xee);
    Pbkdf2HmacSha1(BytesOf("password"), BytesOf("salt"), 2, std::span(buffer).subspan(8, 41));
    EXPECT_EQ(Hex(std::span(buffer).subspan(8, 41)), Hex(OpenSsl("password", "salt", 2, 41)));
    for (size_t i = 0; i < buffer.size(); ++i)
        if (i < 8 || i >= 49) {
            EXPECT_EQ(buffer[i], 0xee) << "byte " << i << " outside the output was written";
        }

    EXPECT_NO_THROW(Pbkdf2HmacSha1(BytesOf("password"), BytesOf("salt"), 1, std::span<uint8_t>()));
    std::vector<uint8_t> out(20);
    EXPECT_THROW(Pbkdf2HmacSha1(BytesOf("password"), BytesOf("salt"), 0, out), std::invalid_argument);
    EXPECT_THROW(Pbkdf2HmacSha1(BytesOf("password"), BytesOf("salt"), -1, out), std::invalid_argument);
    EXPECT_NE(PKCS5_PBKDF2_HMAC("password", 8, reinterpret_cast<const unsigned char*>("salt"), 4, 0, EVP_sha1(),
                                static_cast<int>(out.size()), out.data()),
              1);
}
