#pragma once
// The REST API, apart from HTTP: one request in, one response out. Every rule of access lives
// here, on top of Store, so that both storage engines obey the same rules.
//
// Routes are paths below the base path: /health, /users, /users/me, /login, /logout,
// /classes/Present and /classes/Present/<objectId>. Errors are {"code":N,"error":"text"} with the
// Parse REST codes; status 404 for code 101, 500 for internal faults, 503 with Retry-After when
// the database is down, slow or full, 403 for wrong application credentials (on every route but
// /health, which needs none), 429 for the rate limits, 413 for oversized bodies, 400 otherwise.
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/ClientAddress.h"
#include "server/RateLimiter.h"
#include "server/ServerSettings.h"
#include "server/SessionCache.h"
#include "server/Store.h"

namespace VelbrookServer {

struct ApiRequest {
    std::string method;  // "GET", "POST", "PUT", "DELETE"
    std::string path;    // below the base path, e.g. "/classes/Present"
    std::multimap<std::string, std::string> query;  // decoded
    std::string body;
    std::optional<std::string> appId;
    std::optional<std::string> restKey;
    std::optional<std::string> sessionToken;
    std::string clientAddress;  // the peer's
    std::optional<std::string> forwardedFor;  // X-Forwarded-For, all values joined with commas
};

struct ApiResponse {
    int status = 200;
    std::string body;  // JSON
    std::string location;  // for 201: the new resource's path below the base path
    std::vector<std::pair<std::string, std::string>> headers;  // further response headers
};

class Api {
public:
    // settings and store must outlive the Api. Starts the thread that purges expired sessions.
    Api(const ServerSettings& settings, Store& store);
    ~Api();
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    // Thread-safe.
    ApiResponse Handle(const ApiRequest& request);

private:
    ApiResponse Health();
    ApiResponse Route(const ApiRequest& request, const std::optional<UserRow>& user);
    ApiResponse SignUp(const ApiRequest& request);
    ApiResponse LogIn(const ApiRequest& request);
    ApiResponse CreatePresent(const ApiRequest& request, const UserRow& user);
    ApiResponse FindPresents(const ApiRequest& request);
    ApiResponse GetPresent(const std::string& objectId);
    ApiResponse UpdatePresent(const ApiRequest& request, const std::string& objectId, const UserRow& user);
    ApiResponse CountRead(const std::string& objectId, const UserRow& reader);
    ApiResponse DeletePresent(const std::string& objectId, const UserRow& user);

    void Purges();

    const ServerSettings& settings;
    Store& store;
    // Per process: with N processes behind a proxy that spreads requests, an address gets up to
    // N times the allowance. Everything that must hold exactly is counted in the database.
    RateLimiter authLimiter;
    SessionCache sessions;
    AddressSet proxies;
    std::mutex purgeMutex;
    std::condition_variable purgeWake;
    bool purgeStop = false;
    std::thread purger;
};

}  // namespace VelbrookServer
