/*
 * Simulates a video player with a ready flag and an optional count of remaining queries per
 * placement. IsReady spends the count, while Show only looks at it and then fails, ends or queues
 * the show. Every ending goes through Post, which defers the completion.
 */
#include "engine/services/ScriptedAdService.h"

#include "engine/core/Runtime.h"

namespace Engine {

void ScriptedAdService::SetReady(const std::string& placement, bool isReady) {
    // A leftover count would still limit a placement that is now ready without limit.
    queriesLeft.erase(placement);
    ready[placement] = isReady;
}

void ScriptedAdService::ReadyForQueries(const std::string& placement, int queries) {
    ready[placement] = queries > 0;
    queriesLeft[placement] = queries;
}

bool ScriptedAdService::IsReady(const std::string& placement) const {
    auto it = ready.find(placement);
    if (it == ready.end() || !it->second) return false;
    auto left = queriesLeft.find(placement);
    // No count means no limit. A count of 2 answers true twice, then false at 0.
    if (left == queriesLeft.end()) return true;
    if (left->second <= 0) return false;
    --left->second;
    return true;
}

void ScriptedAdService::Post(Completion completion, ShowResult result) {
    Runtime::Current().mainThread().Post([completion = std::move(completion), result] {
        // Calling an empty std::function would throw, so a show without a completion ends
        // silently.
        if (completion) completion(result);
    });
}

void ScriptedAdService::Show(const std::string& placement, Completion completion) {
    shownPlacements.push_back(placement);
    // Looks at readiness without spending one of the counted queries.
    auto it = ready.find(placement);
    auto left = queriesLeft.find(placement);
    const bool isReady = it != ready.end() && it->second && (left == queriesLeft.end() || left->second > 0);
    if (!isReady) {
        Post(std::move(completion), ShowResult::Failed);
        return;
    }
    if (autoResult) {
        Post(std::move(completion), *autoResult);
        return;
    }
    waiting.push_back({placement, std::move(completion)});
}

bool ScriptedAdService::Finish(ShowResult result, size_t index) {
    if (index >= waiting.size()) return false;
    Completion completion = std::move(waiting[index].completion);
    // Later shows move down one place: finishing index 0 twice ends the two oldest.
    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(index));
    Post(std::move(completion), result);
    return true;
}

}  // namespace Engine
