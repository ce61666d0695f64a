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
        // The closure owns copies of the completion and the reason, so it does not need this
        // object when it runs.
        if (done) queue.Post([done = std::move(done), why = reason] { done(Result<std::vector<BackendObjectPtr>>(Engine::Fail(why))); });
    }

private:
    // This name hides the namespace's Fail inside the class, hence the qualified Engine::Fail.
    void Fail(BackendCompletion done) {
        if (done) queue.Post([done = std::move(done), why = reason] { done(Result<void>(Engine::Fail(why))); });
    }
    MainThreadQueue& queue;
    std::string reason;
};

}  // namespace

// Forwards every call to the service in use, counting it until its completion has run.
class BackendSystem::Counting final : public BackendService {
public:
    Counting(BackendSystem& owner) : owner(owner) {}

    void SignUp(const std::string& u, const std::string& p, BackendCompletion done) override { Inner().SignUp(u, p, Count(std::move(done))); }
    void LogIn(const std::string& u, const std::string& p, BackendCompletion done) override { Inner().LogIn(u, p, Count(std::move(done))); }
    void LogOut(BackendCompletion done) override { Inner().LogOut(Count(std::move(done))); }
    std::optional<std::string> CurrentUserName() const override { return owner.Inner().CurrentUserName(); }
    void Save(BackendObjectPtr o, BackendCompletion done) override { Inner().Save(std::move(o), Count(std::move(done))); }
    void Fetch(BackendObjectPtr o, BackendCompletion done) override { Inner().Fetch(std::move(o), Count(std::move(done))); }
    void Delete(BackendObjectPtr o, BackendCompletion done) override { Inner().Delete(std::move(o), Count(std::move(done))); }
    void Find(const BackendQuery& q, BackendFindCompletion done) override {
        ++*owner.inFlight;
        // The lambda holds its own shared pointer to the counter, so a completion that runs after
        // the BackendSystem is gone still has a valid int to lower.
        Inner().Find(q, [n = owner.inFlight, done = std::move(done)](const Result<std::vector<BackendObjectPtr>>& r) {
            --*n;
            if (done) done(r);
        });
    }

private:
    BackendService& Inner() { return owner.Inner(); }
    BackendCompletion Count(BackendCompletion done) {
        // An empty completion is wrapped too, otherwise its request would never be counted down.
        // The decrement comes before done, so a completion that asks InFlight() no longer finds
        // its own request in the number.
        ++*owner.inFlight;
        return [n = owner.inFlight, done = std::move(done)](const Result<void>& r) {
            --*n;
            if (done) done(r);
        };
    }
    BackendSystem& owner;
};

BackendSystem::BackendSystem() : counting(std::make_unique<Counting>(*this)) {}
// Defined here because destroying the unique_ptr needs the complete Counting type, which the
// header only declares.
BackendSystem::~BackendSystem() = default;

BackendService& BackendSystem::Inner() {
    // Looked up on each call, so a reference obtained from Service() earlier follows a later
    // SetService.
    if (chosen) return *chosen;
    if (!offline) offline = NewOfflineBackend(Runtime::Current().mainThread());
    return *offline;
}

BackendService& BackendSystem::Service() { return *counting; }

BackendService& Backend() { return Runtime::Current().System<BackendSystem>().Service(); }

std::unique_ptr<BackendService> NewOfflineBackend(MainThreadQueue& queue, std::string reason) {
    return std::make_unique<OfflineBackend>(queue, std::move(reason));
}

}  // namespace Engine
