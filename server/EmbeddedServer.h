#pragma once
// velbrook-server inside another process (the game's local default, tests): serves on a
// background thread, usually on 127.0.0.1 with port 0 (any free port).
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Result.h"
#include "server/ServerSettings.h"

namespace VelbrookServer {

class HttpServer;

class EmbeddedServer {
public:
    EmbeddedServer();
    ~EmbeddedServer();  // Stop()
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    // Opens the database, binds and starts serving. Returns the base URL the client needs,
    // e.g. "http://127.0.0.1:40123/parse". Fails when already started.
    Engine::Result<std::string> Start(const ServerSettings& settings);

    // Finishes the requests in flight and stops; the port and the database are released when it
    // returns. Does nothing when not started.
    void Stop();

    int Port() const { return port; }

private:
    std::unique_ptr<HttpServer> server;
    std::thread thread;
    int port = 0;
};

}  // namespace VelbrookServer
