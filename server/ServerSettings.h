#pragma once
// Everything velbrook-server is configured with. No secret has a built-in value: whoever starts
// a server (the command line, the game's embedded default, a test) supplies appId and restKey.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    // Sign-ups and log-ins per client address: a bucket of authBurst that refills at
    // authPerMinute. Counted by each process on its own.
    double authPerMinute = 30;
    double authBurst = 10;
    // Sign-ups from all addresses together: a bucket of signUpsPerMinute that refills at that
    // rate. Counted in the database, so it holds for all processes on it together.
    double signUpsPerMinute = 120;
    // One reader raises one record's ReadCount at most once per this many seconds (0: no bound).
    // Counted in the database.
    double readIntervalSeconds = 1;
    int64_t sessionLifetimeSeconds = 365LL * 24 * 3600;
    // A session looked up is remembered by the process this long, so that most requests need no
    // database call for it; a log-out through another process takes effect here at most this much
    // later. 0: looked up on every request.
    double sessionCacheSeconds = 5;
    // Expired sessions, and reads that no longer hold their reader back, are removed this often:
    // often enough that each round has little to do, so that its deletions do not come in bursts
    // that hold up the requests' commits.
    double purgeIntervalSeconds = 1;

    // The deadline of every database call (a statement, a lock wait, a connect); past it the
    // request is answered 503.
    int64_t databaseTimeoutMs = 5000;

    // Peers whose X-Forwarded-For names the client (addresses or networks, "10.0.0.0/8"): the
    // reverse proxies in front of the server. From any other peer the header is ignored.
    std::vector<std::string> trustedProxies;

    // The HTTP layer (docs/server.md, "Connections"). Times are in seconds.
    // Threads that run the event loop and what connections do: reading, parsing, the Api (where
    // the database calls block), the answers. Connections are not tied to them: a ready step waits
    // until one is free. Also the bound of SQLite's read connections (a thread uses one at a time).
    int threads = 24;
    size_t maxConnections = 10000;            // open at once, in all (a further one gets 503)
    size_t maxConnectionsPerAddress = 256;    // open at once from one client address
    int listenBacklog = 4096;                 // the kernel caps it at net.core.somaxconn
    size_t maxHeaderBytes = 8 * 1024;         // request line and header fields (431 beyond)
    double headTimeoutSeconds = 10;   // a request's head, from its first byte (a new connection: from the accept)
    double bodyTimeoutSeconds = 30;   // its body, from the end of the head
    double idleTimeoutSeconds = 30;   // a kept-alive connection between requests
    double writeTimeoutSeconds = 10;  // a response, for a client that does not read it
    double stopGraceSeconds = 3;      // on Stop(), for requests in flight; the rest are closed then

    int databaseConnections = 16;  // PostgreSQL pool size

    // One line per request on stderr.
    bool logRequests = true;
};

}  // namespace VelbrookServer
