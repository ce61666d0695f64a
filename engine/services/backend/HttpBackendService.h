#pragma once
// BackendService over HTTP/JSON in the shape of the Parse REST API, so it works against
// velbrook-server and any server of that API.
//
// Requests run one after another on a worker thread over one kept-alive connection; their
// completions are posted to the MainThreadQueue. Destroying the service waits for the request in
// flight (bounded by the time-outs) and drops the queued ones without their completions.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/services/MainThreadQueue.h"
#include "engine/services/backend/BackendService.h"

namespace Engine {

struct BackendConfig {
    std::string baseUrl;  // e.g. "https://example.org/parse" or "http://127.0.0.1:1337/parse"
    std::string appId;    // sent as X-Parse-Application-Id
    std::string restKey;  // sent as X-Parse-REST-API-Key
    int connectTimeoutSeconds = 5;
    int timeoutSeconds = 10;  // per read or write on the connection
};

class HttpBackendService final : public BackendService {
public:
    // queue must outlive the service and every completion it posted.
    HttpBackendService(BackendConfig config, MainThreadQueue& queue);
    ~HttpBackendService() override;
    HttpBackendService(const HttpBackendService&) = delete;
    HttpBackendService& operator=(const HttpBackendService&) = delete;

    void SignUp(const std::string& username, const std::string& password, BackendCompletion done) override;
    void LogIn(const std::string& username, const std::string& password, BackendCompletion done) override;
    void LogOut(BackendCompletion done) override;
    std::optional<std::string> CurrentUserName() const override;
    void Save(BackendObjectPtr object, BackendCompletion done) override;
    void Fetch(BackendObjectPtr object, BackendCompletion done) override;
    void Delete(BackendObjectPtr object, BackendCompletion done) override;
    void Find(const BackendQuery& query, BackendFindCompletion done) override;

    struct Worker;  // what the worker thread owns

private:
    struct MainState {
        std::optional<std::string> currentUserName;
    };
    void Enqueue(std::function<void(Worker&)> job);
    void SignUpOrLogIn(bool signUp, const std::string& username, const std::string& password, BackendCompletion done);

    MainThreadQueue& queue;
    // Shared with posted completions, which may run after the service is gone.
    std::shared_ptr<MainState> state = std::make_shared<MainState>();
    std::unique_ptr<Worker> worker;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void(Worker&)>> jobs;
    bool stopping = false;
    std::thread thread;
};

}  // namespace Engine
