#pragma once
// The runtime's backend: the service the online features use, chosen by the program at start
// (the in-process server, a shared server, or none). Without one the game is offline and every
// request fails, a frame later, as a failed request to an unreachable server would.
#include <memory>

#include "engine/core/Runtime.h"
#include "engine/services/backend/BackendService.h"

namespace Engine {

class BackendSystem : public EngineSystem {
public:
    BackendSystem();
    ~BackendSystem() override;

    // The service in use (the one set, or the offline one), through a count of the requests
    // whose completions have not run yet.
    BackendService& Service();
    void SetService(std::unique_ptr<BackendService> service) { chosen = std::move(service); }
    bool Offline() const { return !chosen; }
    // Requests sent through Service() whose completions have not run yet.
    int InFlight() const { return *inFlight; }

private:
    class Counting;
    BackendService& Inner();
    std::unique_ptr<BackendService> chosen;
    std::unique_ptr<BackendService> offline;
    std::shared_ptr<int> inFlight = std::make_shared<int>(0);
    std::unique_ptr<Counting> counting;
};

// The current runtime's backend (Runtime::Current()).
BackendService& Backend();

// Fails every operation with `reason`, in a later frame through the runtime's main-thread queue;
// no current user ever.
std::unique_ptr<BackendService> NewOfflineBackend(MainThreadQueue& queue, std::string reason = "offline");

}  // namespace Engine
