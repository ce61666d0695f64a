#pragma once
// PBKDF2 with HMAC-SHA1 as its pseudorandom function (RFC 8018, section 5.2): the key
// derivation of the stored records. Bytes out are exactly those of OpenSSL's
// PKCS5_PBKDF2_HMAC with EVP_sha1() for the same arguments; the tests hold the two together.
//
// It exists for speed alone: each HMAC is two SHA-1 compressions from inner and outer states
// keyed once per call, where the generic routine re-copies its HMAC contexts per iteration.
// Nothing is kept between calls: every call does the full work for its iteration count.
#include <cstdint>
#include <span>

namespace Velbrook {

// Fills `out` (any length, empty included) with the derived stream. Throws
// std::invalid_argument when `iterations` < 1 or `out` needs more than 2^32 - 1 blocks.
// Thread-safe: all state is local to the call.
void Pbkdf2HmacSha1(std::span<const uint8_t> password, std::span<const uint8_t> salt, int iterations,
                    std::span<uint8_t> out);

}  // namespace Velbrook
