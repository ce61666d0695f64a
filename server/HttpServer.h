#pragma once
// velbrook-server over HTTP/1.1 (keep-alive, optional TLS): opens the store, binds, serves the
// Api under the base path, and writes one log line per request (method, path, status,
// milliseconds; never the query string, which carries log-in passwords, nor any header).
#include <atomic>
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "server/ServerSettings.h"

namespace httplib {
class Server;
}

namespace VelbrookServer {

class Api;
class Store;

class HttpServer {
public:
    explicit HttpServer(ServerSettings settings);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Opens the database and binds the socket. Returns the bound port (settings.port, or the one
    // chosen when it is 0).
    Engine::Result<int> Open();

    // Serves until Stop(); call after Open(). Returns false when the server could not run.
    bool Run();

    // Thread-safe, also before Run(). Stops accepting; requests in flight are finished and
    // answered, then Run() returns.
    void Stop();

    const ServerSettings& Settings() const { return settings; }

private:
    ServerSettings settings;
    std::unique_ptr<Store> store;
    std::unique_ptr<Api> api;
    std::unique_ptr<httplib::Server> http;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> runEntered{false};
    std::atomic<bool> runReturned{false};
};

}  // namespace VelbrookServer
