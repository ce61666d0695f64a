#pragma once
// Completions of work done on other threads, run on the main thread.
//
// Worker threads Post; the frame loop calls Drain once per frame, which runs every completion
// posted before the call, in posting order. Completions therefore never run inside the call that
// started the work, and always in a later frame.
#include <functional>
#include <mutex>
#include <vector>

namespace Engine {

class MainThreadQueue {
public:
    // Thread-safe.
    void Post(std::function<void()> completion) {
        std::lock_guard lock(mutex);
        pending.push_back(std::move(completion));
    }

    // Main thread only. Completions posted while draining run at the next Drain.
    // Returns how many ran.
    size_t Drain() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex);
            batch.swap(pending);
        }
        for (auto& c : batch) c();
        return batch.size();
    }

    size_t PendingCount() const {
        std::lock_guard lock(mutex);
        return pending.size();
    }

private:
    mutable std::mutex mutex;
    std::vector<std::function<void()>> pending;
};

}  // namespace Engine
