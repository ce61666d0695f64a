#include "records/KeyDerivation.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace Velbrook {

namespace {

constexpr size_t kBlockSize = 64;                  // SHA-1 message block, and so the HMAC key block
constexpr size_t kDigestSize = SHA_DIGEST_LENGTH;  // 20

// The five chaining words of a SHA-1 state.
using Words = std::array<uint32_t, 5>;

Words ReadBigEndian(const uint8_t* in) {
    Words w;
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = static_cast<uint32_t>(in[4 * i]) << 24 | static_cast<uint32_t>(in[4 * i + 1]) << 16 |
               static_cast<uint32_t>(in[4 * i + 2]) << 8 | static_cast<uint32_t>(in[4 * i + 3]);
    return w;
}

void WriteBigEndian(const Words& w, uint8_t* out) {
    for (size_t i = 0; i < w.size(); ++i) {
        out[4 * i] = static_cast<uint8_t>(w[i] >> 24);
        out[4 * i + 1] = static_cast<uint8_t>(w[i] >> 16);
        out[4 * i + 2] = static_cast<uint8_t>(w[i] >> 8);
        out[4 * i + 3] = static_cast<uint8_t>(w[i]);
    }
}

Words StateOf(const SHA_CTX& c) { return {c.h0, c.h1, c.h2, c.h3, c.h4}; }

void SetState(SHA_CTX& c, const Words& w) {
    c.h0 = w[0];
    c.h1 = w[1];
    c.h2 = w[2];
    c.h3 = w[3];
    c.h4 = w[4];
}

void Check(int ok) {
    if (ok != 1) throw std::runtime_error("SHA-1 failed");
}

}  // namespace

// OpenSSL 3 deprecates the low-level SHA-1 calls below in favour of EVP. EVP cannot restart a
// digest from a saved state except through EVP_MD_CTX_copy_ex, which frees, cleanses and
// re-allocates the provider context on every copy: built that way, one chain of this loop
// measured 1.8 times as slow as on SHA1_Transform (before the lockstep below), and the
// derivation runs on every save and load.
// The deprecation warning is silenced for this function alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

void Pbkdf2HmacSha1(std::span<const uint8_t> password, std::span<const uint8_t> salt, int iterations,
                    std::span<uint8_t> out) {
    if (iterations < 1) throw std::invalid_argument("PBKDF2 needs at least one iteration");
    const size_t blocks = out.size() / kDigestSize + (out.size() % kDigestSize != 0);
    if (blocks > 0xffffffffu) throw std::invalid_argument("PBKDF2 output longer than 2^32 - 1 blocks");

    // HMAC key block: the password zero-padded, or its digest zero-padded when it is longer
    // than a block.
    std::array<uint8_t, kBlockSize> pad{};
    if (password.size() > kBlockSize) {
        unsigned int n = 0;
        Check(EVP_Digest(password.data(), password.size(), pad.data(), &n, EVP_sha1(), nullptr));
    } else {
        std::copy(password.begin(), password.end(), pad.begin());
    }
    SHA_CTX inner, outer;
    for (auto& b : pad) b ^= 0x36;
    Check(SHA1_Init(&inner));
    Check(SHA1_Update(&inner, pad.data(), pad.size()));
    for (auto& b : pad) b ^= 0x36 ^ 0x5c;
    Check(SHA1_Init(&outer));
    Check(SHA1_Update(&outer, pad.data(), pad.size()));
    OPENSSL_cleanse(pad.data(), pad.size());
    // Exactly one whole block went into each context, so nothing is buffered in them and their
    // h0..h4 are the keyed states every later HMAC restarts from.
    const Words innerState = StateOf(inner), outerState = StateOf(outer);

    // Output blocks are independent chains, so up to kLanes of them advance in lockstep: one
    // block's compression then overlaps the next one's in the processor, where a single chain
    // would wait on each result (the save's two blocks take about two-thirds of the time they
    // take one after the other).
    constexpr size_t kLanes = 4;
    // Each lane's message block, for both halves of every HMAC after the first: a 20-byte
    // digest, then the SHA-1 padding of a message of key block + digest = 84 bytes = 672 bits.
    // Only the first 20 bytes ever change.
    std::array<std::array<uint8_t, kBlockSize>, kLanes> message{};
    constexpr uint32_t kMessageBits = (kBlockSize + kDigestSize) * 8;
    for (auto& m : message) {
        m[kDigestSize] = 0x80;
        m[kBlockSize - 2] = static_cast<uint8_t>(kMessageBits >> 8);
        m[kBlockSize - 1] = static_cast<uint8_t>(kMessageBits);
    }
    std::array<SHA_CTX, kLanes> work;
    std::array<Words, kLanes> sum;

    for (size_t first = 0; first < blocks; first += kLanes) {
        const size_t lanes = std::min(kLanes, blocks - first);
        for (size_t l = 0; l < lanes; ++l) {
            // U1 = HMAC(salt || INT(block number)). The salt has any length, so the library
            // pads this one.
            const uint32_t index = static_cast<uint32_t>(first + l + 1);
            const uint8_t indexBytes[4] = {static_cast<uint8_t>(index >> 24), static_cast<uint8_t>(index >> 16),
                                           static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index)};
            work[l] = inner;
            Check(SHA1_Update(&work[l], salt.data(), salt.size()));
            Check(SHA1_Update(&work[l], indexBytes, sizeof indexBytes));
            Check(SHA1_Final(message[l].data(), &work[l]));  // lands where the outer half reads it
            work[l] = outer;
            Check(SHA1_Update(&work[l], message[l].data(), kDigestSize));
            Check(SHA1_Final(message[l].data(), &work[l]));
            sum[l] = ReadBigEndian(message[l].data());
        }

        // U2..Uc: one compression from each keyed state per HMAC. The byte counts in `work`
        // are stale here and unused: SHA1_Transform reads and writes h0..h4 only.
        for (int j = 1; j < iterations; ++j) {
            for (size_t l = 0; l < lanes; ++l) {
                SetState(work[l], innerState);
                SHA1_Transform(&work[l], message[l].data());
                WriteBigEndian(StateOf(work[l]), message[l].data());
            }
            for (size_t l = 0; l < lanes; ++l) {
                SetState(work[l], outerState);
                SHA1_Transform(&work[l], message[l].data());
                const Words u = StateOf(work[l]);
                WriteBigEndian(u, message[l].data());
                for (size_t k = 0; k < u.size(); ++k) sum[l][k] ^= u[k];
            }
        }

        for (size_t l = 0; l < lanes; ++l) {
            std::array<uint8_t, kDigestSize> t;
            WriteBigEndian(sum[l], t.data());
            const size_t at = (first + l) * kDigestSize, take = std::min(kDigestSize, out.size() - at);
            std::copy_n(t.begin(), take, out.begin() + static_cast<std::ptrdiff_t>(at));
            OPENSSL_cleanse(t.data(), t.size());
        }
    }
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(work.data(), sizeof work);
    OPENSSL_cleanse(message.data(), sizeof message);
    OPENSSL_cleanse(sum.data(), sizeof sum);
}

#pragma GCC diagnostic pop

}  // namespace Velbrook
