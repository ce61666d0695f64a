#include "server/HttpServer.h"

#include <httplib.h>

#include <chrono>
#include <thread>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "server/Api.h"
#include "server/Secrets.h"
#include "server/Store.h"

namespace VelbrookServer {
namespace {

// Set when routing starts, read by the logger on the same worker thread.
thread_local std::chrono::steady_clock::time_point requestStart{};

std::optional<std::string> Header(const httplib::Request& req, const char* name) {
    if (!req.has_header(name)) return std::nullopt;
    return req.get_header_value(name);
}

}  // namespace

HttpServer::HttpServer(ServerSettings settings) : settings(std::move(settings)) {}

HttpServer::~HttpServer() = default;

Engine::Result<int> HttpServer::Open() {
    if (settings.appId.empty() || settings.restKey.empty())
        return Engine::Fail("an application id and a REST key are required");
    if (settings.tlsCertFile.empty() != settings.tlsKeyFile.empty())
        return Engine::Fail("TLS needs both a certificate and a key");
    if (!Secrets::Init()) return Engine::Fail("libsodium failed to start");
    auto opened = OpenStore(StoreOptions{settings.database, settings.databaseConnections, settings.threads,
                                         settings.databaseTimeoutMs});
    if (!opened.ok()) return Engine::Fail(opened.error());
    store = std::move(opened.value());
    api = std::make_unique<Api>(settings, *store);

    if (!settings.tlsCertFile.empty()) {
        auto tls = std::make_unique<httplib::SSLServer>(settings.tlsCertFile.c_str(), settings.tlsKeyFile.c_str());
        if (!tls->is_valid()) return Engine::Fail("cannot load the TLS certificate or key");
        http = std::move(tls);
    } else {
        http = std::make_unique<httplib::Server>();
    }
    int threads = settings.threads < 1 ? 1 : settings.threads;
    http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http->set_payload_max_length(settings.maxBodyBytes);
    http->set_read_timeout(settings.readTimeoutSeconds, 0);
    http->set_write_timeout(settings.writeTimeoutSeconds, 0);
    http->set_keep_alive_timeout(settings.keepAliveTimeoutSeconds);
    http->set_keep_alive_max_count(settings.keepAliveMaxRequests);
    http->set_tcp_nodelay(true);

    http->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });

    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        const std::string& base = settings.basePath;
        ApiRequest r;
        if (req.path.compare(0, base.size(), base) != 0 ||
            (req.path.size() > base.size() && req.path[base.size()] != '/')) {
            res.status = 404;
            res.set_content(R"({"code":-1,"error":"unknown route"})", "application/json");
            return;
        }
        r.method = req.method;
        r.path = req.path.substr(base.size());
        r.query.insert(req.params.begin(), req.params.end());
        r.body = req.body;
        r.appId = Header(req, "X-Parse-Application-Id");
        r.restKey = Header(req, "X-Parse-REST-API-Key");
        r.sessionToken = Header(req, "X-Parse-Session-Token");
        r.clientAddress = req.remote_addr;
        for (size_t i = 0, n = req.get_header_value_count("X-Forwarded-For"); i < n; ++i)
            r.forwardedFor = (r.forwardedFor ? *r.forwardedFor + "," : "") + req.get_header_value("X-Forwarded-For", i);
        ApiResponse out = api->Handle(r);
        res.status = out.status;
        if (!out.location.empty()) res.set_header("Location", base + out.location);
        for (const auto& [name, value] : out.headers) res.set_header(name, value);
        res.set_content(out.body, "application/json");
    };
    http->Get(".*", handle);
    http->Post(".*", handle);
    http->Put(".*", handle);
    http->Delete(".*", handle);

    // Errors that httplib answers itself (oversized body, malformed request, unknown method):
    // give them the same JSON shape.
    http->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        int code = res.status == 413 ? 116 : -1;
        std::string text = res.status == 413 ? "request body too large" : "bad request";
        res.set_content(nlohmann::json{{"code", code}, {"error", text}}.dump(), "application/json");
        return httplib::Server::HandlerResponse::Handled;
    }));
    http->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(R"({"code":1,"error":"internal server error"})", "application/json");
    });

    if (settings.logRequests) {
        http->set_logger([](const httplib::Request& req, const httplib::Response& res) {
            double ms = 0;
            if (requestStart != std::chrono::steady_clock::time_point{})
                ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart).count();
            requestStart = {};
            // req.path has no query string.
            std::fprintf(stderr, "%s %s %d %.1fms\n", req.method.c_str(), req.path.c_str(), res.status, ms);
        });
    }

    int port = settings.port;
    if (port == 0) {
        port = http->bind_to_any_port(settings.host);
        if (port < 0) return Engine::Fail("cannot bind " + settings.host);
    } else if (!http->bind_to_port(settings.host, port)) {
        return Engine::Fail("cannot bind " + settings.host + ":" + std::to_string(port));
    }
    settings.port = port;
    return port;
}

bool HttpServer::Run() {
    if (!http) return false;
    runEntered = true;
    bool ok = stopRequested ? true : http->listen_after_bind();
    runReturned = true;
    return ok;
}

void HttpServer::Stop() {
    stopRequested = true;
    if (!http) return;
    // httplib ignores stop() until its loop runs: wait for Run() to get there (or to end).
    if (runEntered)
        while (!http->is_running() && !runReturned) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    http->stop();
}

}  // namespace VelbrookServer
