/*
 * Runs an HttpServer on one background thread; a non-null server means started, and Start can be
 * called again after Stop.
 */
#include "server/EmbeddedServer.h"

#include "server/HttpServer.h"

namespace VelbrookServer {

EmbeddedServer::EmbeddedServer() = default;

EmbeddedServer::~EmbeddedServer() { Stop(); }

Engine::Result<std::string> EmbeddedServer::Start(const ServerSettings& settings) {
    if (server) return Engine::Fail("already started");
    auto candidate = std::make_unique<HttpServer>(settings);
    // Opened before it is stored, so a failed start leaves the object unstarted.
    auto bound = candidate->Open();
    if (!bound.ok()) return Engine::Fail(bound.error());
    port = bound.value();
    server = std::move(candidate);
    thread = std::thread([s = server.get()] { s->Run(); });
    std::string scheme = settings.tlsCertFile.empty() ? "http" : "https";
    return scheme + "://" + settings.host + ":" + std::to_string(port) + settings.basePath;
}

void EmbeddedServer::Stop() {
    if (!server) return;
    server->Stop();
    // The thread uses a raw pointer to the server, so it must end before the reset.
    if (thread.joinable()) thread.join();
    server.reset();
}

}  // namespace VelbrookServer
