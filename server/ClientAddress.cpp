/*
 * Picks the address a request is counted under. Addresses are first turned into 16 bytes, so IPv4
 * and IPv6 share one prefix comparison. AddressSet::Add stores networks in that form and Contains
 * scans them; ClientAddress asks the set first whether the peer's forwarded list counts, then
 * which entries of it to skip.
 */
#include "server/ClientAddress.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace VelbrookServer {
namespace {

// As 16 bytes, IPv4 in its IPv6-mapped form; a port or brackets around IPv6 are dropped.
std::optional<std::array<unsigned char, 16>> ParseAddress(std::string text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    if (!text.empty() && text.front() == '[') {
        size_t close = text.find(']');
        if (close == std::string::npos) return std::nullopt;
        text = text.substr(1, close - 1);
    } else if (text.find(':') == text.rfind(':') && text.find('.') != std::string::npos) {
        text = text.substr(0, text.find(':'));  // "1.2.3.4:5678"
    }
    std::array<unsigned char, 16> bytes{};
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        bytes[10] = bytes[11] = 0xff;
        std::memcpy(bytes.data() + 12, &v4, 4);
        return bytes;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        std::memcpy(bytes.data(), &v6, 16);
        return bytes;
    }
    return std::nullopt;
}

}  // namespace

bool AddressSet::Add(const std::string& entry) {
    std::string address = entry;
    int prefix = -1;
    if (size_t slash = entry.find('/'); slash != std::string::npos) {
        address = entry.substr(0, slash);
        const char* begin = entry.data() + slash + 1;
        const char* end = entry.data() + entry.size();
        auto [at, ec] = std::from_chars(begin, end, prefix);
        if (ec != std::errc() || at != end || begin == end) return false;
    }
    auto bytes = ParseAddress(address);
    if (!bytes) return false;
    bool v4 = address.find(':') == std::string::npos;
    int maxBits = v4 ? 32 : 128;
    if (prefix < 0) prefix = maxBits;
    if (prefix > maxBits) return false;
    networks.push_back({*bytes, v4 ? prefix + 96 : prefix});
    return true;
}

bool AddressSet::Contains(const std::string& address) const {
    auto bytes = ParseAddress(address);
    if (!bytes) return false;
    for (const Network& n : networks) {
        int full = n.prefixBits / 8;
        int rest = n.prefixBits % 8;
        if (std::memcmp(bytes->data(), n.bytes.data(), static_cast<size_t>(full)) != 0) continue;
        if (rest) {
            unsigned char mask = static_cast<unsigned char>(0xff << (8 - rest));
            if (((*bytes)[full] & mask) != (n.bytes[full] & mask)) continue;
        }
        return true;
    }
    return false;
}

std::string ClientAddress(const std::string& peer, const std::optional<std::string>& forwardedFor,
                          const AddressSet& proxies) {
    if (!forwardedFor || proxies.Empty() || !proxies.Contains(peer)) return peer;
    std::string client = peer;
    const std::string& list = *forwardedFor;
    size_t end = list.size();
    for (;;) {
        // When the list is empty or starts with a comma, end reaches 0 and end - 1 would wrap
        // round and search the whole list again. The empty entry then ends the walk below.
        size_t comma = end == 0 ? std::string::npos : list.rfind(',', end - 1);
        size_t begin = comma == std::string::npos ? 0 : comma + 1;
        std::string entry = list.substr(begin, end - begin);
        auto bytes = ParseAddress(entry);
        if (!bytes) return client;
        // Spaces and ports dropped, so that one client is one key however it was written.
        char text[INET6_ADDRSTRLEN] = {};
        inet_ntop(AF_INET6, bytes->data(), text, sizeof text);
        client = text;
        if (!proxies.Contains(client)) return client;
        if (comma == std::string::npos) return client;
        end = comma;
    }
}

}  // namespace VelbrookServer
