#pragma once
// velbrook-server over HTTP/1.1 (keep-alive, pipelining, optional TLS): opens the store, binds,
// serves the Api under the base path, and writes one log line per request (method, path, status,
// milliseconds; never the query string, which carries log-in passwords, nor any header or body).
//
// Event-driven: one event loop, run by `threads` threads, waits on every socket; a connection's
// steps (reading, parsing, the Api and its database calls, the answer) run on any of them, one at
// a time per connection (a strand). The thread that sees a socket ready usually runs the step
// itself, so a request costs no hand-over between threads. A slow database call holds one thread;
// the others go on serving. docs/server.md ("Connections") describes the limits and the stop.
#include <cstddef>
#include <memory>

#include "engine/core/Result.h"
#include "server/ServerSettings.h"

namespace VelbrookServer {

class HttpServer {
public:
    explicit HttpServer(ServerSettings settings);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Opens the database, binds the socket and starts listening (connections wait in the backlog
    // until Run()). Returns the bound port (settings.port, or the one chosen when it is 0).
    Engine::Result<int> Open();

    // Serves until Stop(); call after Open(). Returns false when the server could not run.
    bool Run();

    // Thread-safe, also before Run(). Stops accepting and closes idle connections at once;
    // requests already arriving or in flight are answered (with "Connection: close") for up to
    // settings.stopGraceSeconds, then every connection still open is closed and Run() returns.
    void Stop();

    const ServerSettings& Settings() const;

    // After Open(): settings.maxConnections, or fewer when the open-file limit leaves less room.
    size_t ConnectionLimit() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl;
};

}  // namespace VelbrookServer
