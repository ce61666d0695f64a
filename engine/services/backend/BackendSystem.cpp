#include "engine/services/backend/BackendSystem.h"

namespace Engine {

namespace {

class OfflineBackend final : public BackendService {
public:
    OfflineBackend(MainThreadQueue& queue, std::string reason) : queue(queue), reason(std::move(reason)) {}

    void SignUp(const std::string&, const std::string&, BackendCompletion done) override { Fail(std::move(done)); }
    void LogIn(const std::string&, const std::string&, BackendCompletion done) override { Fail(std::move(done)); }
    void LogOut(BackendCompletion done) override { Fail(std::move(done)); }
    std::optional<std::string> CurrentUserName() const override { return std::nullopt; }
    void Save(BackendObjectPtr, BackendCompletion done) override { Fail(std::move(done)); }
    void Fetch(BackendObjectPtr, BackendCompletion done) override { Fail(std::move(done)); }
    void Delete(BackendObjectPtr, BackendCompletion done) override { Fail(std::move(done)); }
    void Find(const BackendQuery&, BackendFindCompletion done) override {
        if (done) queue.Post([done = std::move(done), why = reason] { done(Result<std::vector<BackendObjectPtr>>(Engine::Fail(why))); });
    }

private:
    void Fail(BackendCompletion done) {
        if (done) queue.Post([done = std::move(done), why = reason] { done(Result<void>(Engine::Fail(why))); });
    }
    MainThreadQueue& queue;
    std::string reason;
};

}  // namespace

BackendService& BackendSystem::Service() {
    if (chosen) return *chosen;
    if (!offline) offline = NewOfflineBackend(Runtime::Current().mainThread());
    return *offline;
}

BackendService& Backend() { return Runtime::Current().System<BackendSystem>().Service(); }

std::unique_ptr<BackendService> NewOfflineBackend(MainThreadQueue& queue, std::string reason) {
    return std::make_unique<OfflineBackend>(queue, std::move(reason));
}

}  // namespace Engine
