#pragma once
// The presents other players sent, standing on this player's planet. Every 600 s of game time
// (the first time on the first frame) it fetches the ten least-read presents of other players
// from the backend and sets a copy of each one's decoration up at the scene's PresentPosition
// markers, the least-read at the first marker.
//
// A fetch clears the planet before it asks, so a failed query leaves it empty until the next
// fetch. Without a logged-in backend user no query is sent: the fetch is tried again every
// kLoggedOutRetry seconds until one is logged in (a log-in takes a moment after the start),
// then every 600 s. A present whose "DecoId" has no decoration in the catalogue (a newer game's,
// say) is left out: nothing stands for it, and the next present takes its marker.
//
// The copies are scenery: they keep the template's collider (taps stop on them, as on a tree)
// and navigation cut, but carry no DecoBase and no "Item" tag, so the picker never hands a tap
// on one to the decoration edit.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/services/backend/BackendService.h"
#include "online/PresentData.h"

namespace Velbrook {

class PresentPosition;

class PresentManager : public Singleton<PresentManager> {
public:
    static constexpr int kFetchLimit = 10;
    static constexpr float kFetchPeriod = 600;     // seconds of game time between fetches
    static constexpr float kLoggedOutRetry = 1;    // seconds of game time; no request is sent meanwhile

    int32_t PresentBasePoint = 1000;  // points for the first reading of a fetched present; set in the scene
    // The fetched presents, in placement order: present i stands at marker i. Shared, so that a
    // message window or a video completion still holds its present after the next fetch.
    std::vector<std::shared_ptr<PresentData>> presentDatas;
    std::vector<Engine::Handle<Engine::GameObject>> objPool;  // the copies standing on the planet
    float delayTime = 0;  // seconds of game time to the next fetch

    // Clears the planet and fetches now; the presents stand once the query's report arrives.
    // Called by the fetch timer.
    void ReadPresent();

    // The scene's markers in the order they are filled.
    static std::vector<PresentPosition*> Markers();

protected:
    void OnUpdate() override;

private:
    void Clear();
    void Place(const std::vector<Engine::BackendObjectPtr>& records);
    uint64_t fetches = 0;   // queries sent; a report of an older one than the latest is dropped
    bool toldNoUser = false;
};

}  // namespace Velbrook
