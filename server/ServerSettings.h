#pragma once
// Everything velbrook-server is configured with. No secret has a built-in value: whoever starts
// a server (the command line, the game's embedded default, a test) supplies appId and restKey.
#include <cstddef>
#include <cstdint>
#include <string>

namespace VelbrookServer {

struct ServerSettings {
    std::string host = "127.0.0.1";
    int port = 1337;  // 0: any free port (the bound one is reported by the server)
    std::string basePath = "/parse";  // every route lives under it; no trailing slash

    // "sqlite:PATH" or "postgres://..." / "postgresql://...".
    std::string database;

    std::string appId;    // X-Parse-Application-Id must equal it
    std::string restKey;  // X-Parse-REST-API-Key must equal it

    // Optional TLS: both or neither (PEM files).
    std::string tlsCertFile;
    std::string tlsKeyFile;

    // Limits.
    size_t maxBodyBytes = 16 * 1024;
    size_t maxMessageChars = 1000;    // "Message", in Unicode code points
    size_t maxPlayerNameChars = 64;   // "PlayerName", in Unicode code points
    size_t maxUsernameChars = 128;
    size_t maxPasswordBytes = 256;
    int readTimeoutSeconds = 10;      // per read of a request from the socket
    int writeTimeoutSeconds = 10;
    int keepAliveTimeoutSeconds = 5;  // idle time before a kept-alive connection is closed
    size_t keepAliveMaxRequests = 100000;
    // Sign-ups and log-ins per client address: a bucket of authBurst that refills at
    // authPerMinute.
    double authPerMinute = 30;
    double authBurst = 10;
    int64_t sessionLifetimeSeconds = 365LL * 24 * 3600;

    // Worker threads. A kept-alive connection holds one thread while it is open, so this bounds
    // the number of concurrently served connections; more wait in the accept queue.
    int threads = 128;
    int databaseConnections = 16;  // PostgreSQL pool size (SQLite opens one per active thread)

    // One line per request on stderr.
    bool logRequests = true;
};

}  // namespace VelbrookServer
