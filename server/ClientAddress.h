#pragma once
// Which address a request counts against in the rate limits. Behind a reverse proxy every peer is
// the proxy, so the client's address is taken from X-Forwarded-For, but only when the peer is a
// proxy the settings name: from anyone else the header is whatever they chose to send.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace VelbrookServer {

// IPv4 and IPv6 addresses and networks ("10.1.2.3", "10.0.0.0/8", "::1", "fd00::/8"). IPv4
// addresses also match in their IPv6-mapped form (::ffff:10.1.2.3).
class AddressSet {
public:
    // False, and nothing added, when the entry is neither an address nor a network.
    bool Add(const std::string& entry);
    bool Contains(const std::string& address) const;
    bool Empty() const { return networks.empty(); }

private:
    struct Network {
        std::array<unsigned char, 16> bytes;
        int prefixBits;
    };
    std::vector<Network> networks;
};

// The peer's address, or, when the peer is in `proxies`, the right-most address of
// X-Forwarded-For (all of its values joined with commas, in order) that is not in `proxies`: each
// proxy appends the address it was reached from, so everything left of that is the client's own
// say. An entry that is not an address stops the walk at the last proxy.
std::string ClientAddress(const std::string& peer, const std::optional<std::string>& forwardedFor,
                          const AddressSet& proxies);

}  // namespace VelbrookServer
