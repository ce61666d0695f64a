/*
 * Talks to a REST backend over HTTP from one worker thread. Each public operation builds its
 * request on the main thread and queues it as a job; the worker runs the jobs one at a time, in
 * order, through Call, then posts the outcome to the main-thread queue. Objects, the current user
 * name and completions are touched only in those posted closures or in the calling method, while
 * the session token and the HTTP client belong to the worker. The mutex guards just the job list
 * and the stopping flag.
 */
#include "engine/services/backend/HttpBackendService.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

namespace Engine {

using json = nlohmann::json;

// Filled in by the constructor before the thread starts and afterwards used only by jobs, which is
// why it needs no lock.
struct HttpBackendService::Worker {
    std::unique_ptr<httplib::Client> client;
    std::string basePath;  // path part of the base URL, no trailing slash
    httplib::Headers headers;
    std::string configError;  // set when the base URL is unusable
    std::string sessionToken;  // the current user's; worker thread only
};

namespace {

json ToJson(const BackendValue& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    // A value with no type set (monostate) is sent as JSON null.
    return nullptr;
}

BackendValue FromJson(const json& j) {
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) return j.get<int64_t>();
    if (j.is_number_float()) return j.get<double>();
    if (j.is_string()) return j.get<std::string>();
    // Null, arrays and objects all end up here as monostate.
    return std::monostate{};
}

// What a response is: a JSON body for 2xx, otherwise the failure's message.
struct Reply {
    bool ok = false;
    json body;
    std::string error;
};

// Runs one blocking request and turns each outcome into a Reply: a bad configuration, no
// connection, an error status or a 2xx body. Callers can index body as an object whenever ok is
// true, because any other 2xx reply is reported as a failure.
Reply Call(HttpBackendService::Worker& w, const std::string& method, const std::string& path,
           const std::string& body = "", const httplib::Params& params = {}) {
    // The client is null only if the constructor rejected the URL, and then configError says why.
    if (!w.client) return {false, {}, w.configError};
    httplib::Headers headers = w.headers;
    if (!w.sessionToken.empty()) headers.emplace("X-Parse-Session-Token", w.sessionToken);
    std::string target = w.basePath + path;
    if (!params.empty()) target = httplib::append_query_params(target, params);
    // Starts as an empty result, so a method name that matches no branch falls into the failure
    // below.
    httplib::Result res{nullptr, httplib::Error::Unknown};
    if (method == "GET") res = w.client->Get(target, headers);
    else if (method == "POST") res = w.client->Post(target, headers, body, "application/json");
    else if (method == "PUT") res = w.client->Put(target, headers, body, "application/json");
    else if (method == "DELETE") res = w.client->Delete(target, headers);
    if (!res) return {false, {}, "backend unreachable: " + httplib::to_string(res.error())};
    // With exceptions turned off, invalid JSON gives a discarded value instead of throwing on the
    // worker thread. Error pages that are not JSON therefore still reach the plain status message
    // at the end.
    json parsed = json::parse(res->body, nullptr, false);
    if (res->status >= 200 && res->status < 300) {
        if (parsed.is_discarded() || !parsed.is_object())
            return {false, {}, "backend sent a reply that is not a JSON object (HTTP " + std::to_string(res->status) + ")"};
        return {true, std::move(parsed), {}};
    }
    if (parsed.is_object() && parsed.contains("error") && parsed["error"].is_string()) {
        std::string message = parsed["error"].get<std::string>();
        if (parsed.contains("code") && parsed["code"].is_number_integer())
            message += " (code " + std::to_string(parsed["code"].get<int>()) + ")";
        return {false, {}, message};
    }
    return {false, {}, "backend answered HTTP " + std::to_string(res->status)};
}

std::string Str(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

// Keys that belong to the object itself, not to its fields.
bool IsReserved(const std::string& key) { return key == "objectId" || key == "createdAt" || key == "updatedAt"; }

// Merges a reply into the object without marking anything as unsaved, since SetServerValue
// bypasses the pending changes. Keys the reply leaves out keep their present values, and nested
// objects and arrays are skipped because BackendValue cannot hold them. Must run on the main
// thread, like all access to a BackendObject.
void ApplyFields(BackendObject& object, const json& body) {
    object.SetServerFields(Str(body, "objectId"), Str(body, "createdAt"), Str(body, "updatedAt"));
    for (auto& [key, value] : body.items())
        if (!IsReserved(key) && !value.is_object() && !value.is_array()) object.SetServerValue(key, FromJson(value));
}

}  // namespace

HttpBackendService::HttpBackendService(BackendConfig config, MainThreadQueue& queue)
    : queue(queue), worker(std::make_unique<Worker>()) {
    // "scheme://host[:port]/path": httplib wants the first part, our routes go under the second.
    const std::string& url = config.baseUrl;
    size_t scheme = url.find("://");
    if (scheme == std::string::npos) {
        worker->configError = "backend URL has no scheme: " + url;
    } else {
        size_t slash = url.find('/', scheme + 3);
        // Without a path, slash is npos and substr takes the whole URL.
        std::string origin = url.substr(0, slash);
        worker->basePath = slash == std::string::npos ? "" : url.substr(slash);
        while (!worker->basePath.empty() && worker->basePath.back() == '/') worker->basePath.pop_back();
        worker->client = std::make_unique<httplib::Client>(origin);
        if (!worker->client->is_valid()) {
            // Dropping the client makes each later Call return configError, so a bad URL shows up
            // as failed requests and not as a failed construction.
            worker->client.reset();
            worker->configError = "backend URL not usable: " + url;
        } else {
            worker->client->set_keep_alive(true);
            // Headers and body leave in separate writes; without this each request waits for
            // the peer's delayed acknowledgement (tens of milliseconds).
            worker->client->set_tcp_nodelay(true);
            // Whole seconds; the second argument is the microseconds part.
            worker->client->set_connection_timeout(config.connectTimeoutSeconds, 0);
            worker->client->set_read_timeout(config.timeoutSeconds, 0);
            worker->client->set_write_timeout(config.timeoutSeconds, 0);
        }
    }
    worker->headers = {{"X-Parse-Application-Id", config.appId}, {"X-Parse-REST-API-Key", config.restKey}};
    // Started last, because the thread reads worker without a lock and everything in it has to be
    // in place by then.
    thread = std::thread([this] {
        for (;;) {
            std::function<void(Worker&)> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                // Checked before the job list, so shutdown does not work through requests still
                // waiting.
                if (stopping) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs with the mutex released; otherwise Enqueue would block the main thread for the
            // length of a network request.
            job(*worker);
        }
    });
}

// Jobs not yet started are dropped and their completions never run. A request already under way is
// not interrupted: join waits until it has finished or timed out, so destruction can block for
// that long. The join also keeps worker and queue usable for that last job.
HttpBackendService::~HttpBackendService() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        jobs.clear();
    }
    wake.notify_all();
    thread.join();
}

void HttpBackendService::Enqueue(std::function<void(Worker&)> job) {
    {
        std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
}

// Both operations differ only in the route. The new token takes effect on the worker at once, so
// jobs queued behind this one already use it, while the user name changes later on the main
// thread, just before done runs.
void HttpBackendService::SignUpOrLogIn(bool signUp, const std::string& username, const std::string& password,
                                       BackendCompletion done) {
    Enqueue([this, signUp, username, password, done = std::move(done), state = state](Worker& w) {
        json body = {{"username", username}, {"password", password}};
        // Sent without the old session: a stale token would make the server refuse the request.
        std::string previous = std::move(w.sessionToken);
        // A moved-from string has unspecified content, so it is cleared explicitly; Call leaves
        // the session header out only when the token is empty.
        w.sessionToken.clear();
        Reply reply = Call(w, "POST", signUp ? "/users" : "/login", body.dump());
        std::string token = reply.ok ? Str(reply.body, "sessionToken") : "";
        // A success without a token would leave no usable session, so it counts as a failure.
        if (reply.ok && token.empty()) reply = {false, {}, "backend sent no session token"};
        // A failed attempt puts the old token back, and the earlier user stays logged in.
        w.sessionToken = reply.ok ? token : previous;
        // Captures a copy of state and not this, so the closure touches no member of the service
        // when it runs.
        queue.Post([reply = std::move(reply), username, done, state] {
            if (reply.ok) state->currentUserName = username;
            if (done) done(reply.ok ? Result<void>() : Result<void>(Fail(reply.error)));
        });
    });
}

void HttpBackendService::SignUp(const std::string& username, const std::string& password, BackendCompletion done) {
    SignUpOrLogIn(true, username, password, std::move(done));
}

void HttpBackendService::LogIn(const std::string& username, const std::string& password, BackendCompletion done) {
    SignUpOrLogIn(false, username, password, std::move(done));
}

void HttpBackendService::LogOut(BackendCompletion done) {
    Enqueue([this, done = std::move(done), state = state](Worker& w) {
        // Without a session there is nothing to end on the backend, so this succeeds without a
        // request.
        Reply reply = w.sessionToken.empty() ? Reply{true, json::object(), {}} : Call(w, "POST", "/logout", "{}");
        // Locally logged out whatever the backend said: the token is forgotten.
        w.sessionToken.clear();
        queue.Post([reply = std::move(reply), done, state] {
            state->currentUserName.reset();
            if (done) done(reply.ok ? Result<void>() : Result<void>(Fail(reply.error)));
        });
    });
}

std::optional<std::string> HttpBackendService::CurrentUserName() const { return state->currentUserName; }

// Takes the pending changes at the time of the call, so later edits belong to the next save. The
// request body is finished before the job is queued, and the worker only carries the object
// pointer along without reading the object.
void HttpBackendService::Save(BackendObjectPtr object, BackendCompletion done) {
    auto changes = object->TakeChanges();
    json body = json::object();
    // A set sends the plain value. An increment by 3 sends {"__op": "Increment", "amount": 3},
    // which lets the backend add to its own total instead of overwriting it.
    for (auto& [key, change] : changes)
        body[key] = change.increment ? json{{"__op", "Increment"}, {"amount", change.amount}} : ToJson(change.value);
    std::string id = object->ObjectId();
    std::string path = "/classes/" + object->ClassName() + (id.empty() ? "" : "/" + id);
    Enqueue([this, object, changes = std::move(changes), body = body.dump(), path, creating = id.empty(),
             done = std::move(done)](Worker& w) mutable {
        Reply reply = Call(w, creating ? "POST" : "PUT", path, body);
        // The reply is applied, or the changes given back, before done runs, so the completion
        // sees the object in its final state. The lambda is mutable so that changes can be moved
        // out.
        queue.Post([object, changes = std::move(changes), reply = std::move(reply), done]() mutable {
            if (reply.ok) {
                ApplyFields(*object, reply.body);
            } else {
                object->RestoreChanges(std::move(changes));
            }
            if (done) done(reply.ok ? Result<void>() : Result<void>(Fail(reply.error)));
        });
    });
}

void HttpBackendService::Fetch(BackendObjectPtr object, BackendCompletion done) {
    std::string id = object->ObjectId();
    std::string path = "/classes/" + object->ClassName() + "/" + id;
    Enqueue([this, object, id, path, done = std::move(done)](Worker& w) {
        // The missing id is reported from inside the job, so the completion keeps its place in the
        // order and still runs after the call has returned.
        Reply reply = id.empty() ? Reply{false, {}, "object has not been saved"} : Call(w, "GET", path);
        queue.Post([object, reply = std::move(reply), done] {
            if (reply.ok) ApplyFields(*object, reply.body);
            if (done) done(reply.ok ? Result<void>() : Result<void>(Fail(reply.error)));
        });
    });
}

// The object itself is not captured: after a successful delete it keeps its id and fields locally.
void HttpBackendService::Delete(BackendObjectPtr object, BackendCompletion done) {
    std::string id = object->ObjectId();
    std::string path = "/classes/" + object->ClassName() + "/" + id;
    Enqueue([this, id, path, done = std::move(done)](Worker& w) {
        Reply reply = id.empty() ? Reply{false, {}, "object has not been saved"} : Call(w, "DELETE", path);
        queue.Post([reply = std::move(reply), done] {
            if (done) done(reply.ok ? Result<void>() : Result<void>(Fail(reply.error)));
        });
    });
}

// Translates the query into URL parameters, leaving out those that were not set, and builds a
// fresh BackendObject for each result.
void HttpBackendService::Find(const BackendQuery& query, BackendFindCompletion done) {
    json where = json::object();
    for (const auto& c : query.Conditions()) {
        // With the value 3, an equality filter on "level" becomes {"level": 3} and a not-equal
        // filter {"level": {"$ne": 3}}.
        json value = ToJson(c.value);
        if (c.notEqual) {
            if (!where[c.key].is_object()) where[c.key] = json::object();
            where[c.key]["$ne"] = value;
        } else {
            where[c.key] = value;
        }
    }
    httplib::Params params;
    if (!where.empty()) params.emplace("where", where.dump());
    std::string order;
    // Descending on "score" and then ascending on "name" gives "-score,name".
    for (const auto& key : query.Order()) order += (order.empty() ? "" : ",") + key;
    if (!order.empty()) params.emplace("order", order);
    // A limit of 0 is sent; only a negative one, such as the default -1, leaves the choice to the
    // backend.
    if (query.LimitValue() >= 0) params.emplace("limit", std::to_string(query.LimitValue()));
    if (query.SkipValue() > 0) params.emplace("skip", std::to_string(query.SkipValue()));
    std::string className = query.ClassName();
    Enqueue([this, params = std::move(params), className, done = std::move(done)](Worker& w) {
        Reply reply = Call(w, "GET", "/classes/" + className, "", params);
        std::vector<BackendObjectPtr> objects;
        if (reply.ok) {
            auto results = reply.body.find("results");
            if (results == reply.body.end() || !results->is_array()) {
                reply = {false, {}, "backend sent no results"};
            } else {
                for (const json& r : *results) {
                    // An entry that is not an object is left out, so one odd entry does not fail
                    // the whole query.
                    if (!r.is_object()) continue;
                    // The worker may fill these objects because nobody else can reach them until
                    // the closure below hands them over.
                    auto object = std::make_shared<BackendObject>(className);
                    ApplyFields(*object, r);
                    objects.push_back(std::move(object));
                }
            }
        }
        queue.Post([objects = std::move(objects), reply = std::move(reply), done] {
            if (!done) return;
            if (reply.ok) done(objects);
            else done(Fail(reply.error));
        });
    });
}

}  // namespace Engine
