#pragma once
// The rewarded-video service of tests: the test says which placements are ready and how each
// show ends. Shows of a ready placement wait, in the order started, until the test ends them
// with Finish (or, with `autoResult` set, end by themselves); either way the completion is
// posted to the runtime's main-thread queue and runs when the next frame drains it.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/AdService.h"

namespace Engine {

class ScriptedAdService final : public AdService {
public:
    // Every placement starts out not ready.
    void SetReady(const std::string& placement, bool ready);
    // Ready for the next `queries` IsReady calls on the placement, then not: a video that is
    // withdrawn while the game is deciding. Show looks without counting, so a show started after
    // the last counted query fails.
    void ReadyForQueries(const std::string& placement, int queries);

    bool IsReady(const std::string& placement) const override;
    // A placement that is not ready completes with Failed; a ready one waits (see above). Readiness
    // is left as it is: a test that wants a placement to run dry says so.
    void Show(const std::string& placement, Completion completion) override;

    // Ends the show started `index`-th among those still waiting (0: the oldest). False when
    // there is no such show.
    bool Finish(ShowResult result, size_t index = 0);
    size_t WaitingCount() const { return waiting.size(); }
    // Every placement Show was called with, in order, ready or not.
    const std::vector<std::string>& shown() const { return shownPlacements; }

    // Set: shows of ready placements end at once with this result (still in a later frame).
    std::optional<ShowResult> autoResult;

private:
    struct Waiting {
        std::string placement;
        Completion completion;
    };
    static void Post(Completion completion, ShowResult result);
    std::map<std::string, bool> ready;
    mutable std::map<std::string, int> queriesLeft;  // placements that run dry after some queries
    std::vector<Waiting> waiting;
    std::vector<std::string> shownPlacements;
};

}  // namespace Engine
