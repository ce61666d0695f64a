/*
 * Keeps the planet's received presents up to date. A countdown in OnUpdate starts ReadPresent,
 * which clears the old presents and sends a query; its report comes back through a callback to
 * Place, which builds the list, sorts it, trims it to the markers and sets up the copies.
 * presentDatas, objPool and the markers' looks change together, in Clear and Place, so that index
 * i means the same present throughout.
 */
#include "online/PresentManager.h"

#include <algorithm>
#include <string>

#include "deco/DecoManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/services/backend/BackendSystem.h"
#include "game/GameManager.h"
#include "online/PresentPosition.h"
#include "online/PresentRecord.h"

namespace Velbrook {

std::vector<PresentPosition*> PresentManager::Markers() {
    return Engine::Runtime::Current().FindObjectsOfType<PresentPosition>();
}

void PresentManager::OnUpdate() {
    delayTime -= static_cast<float>(Engine::Time::deltaTime);
    if (delayTime < 0) {
        // Set before the call, because ReadPresent shortens the delay when no user is logged in;
        // the other order would overwrite that with the full period.
        delayTime = kFetchPeriod;
        ReadPresent();
    }
}

void PresentManager::Clear() {
    presentDatas.clear();
    bool removed = false;
    // A handle can be empty if its copy is already gone, so only live ones are destroyed and
    // counted as a change to the walkways.
    for (const auto& obj : objPool)
        if (obj) {
            Engine::Destroy(obj.Get());
            removed = true;
        }
    objPool.clear();
    for (PresentPosition* marker : Markers()) marker->ShowLook(false);
    if (removed)
        if (GameManager* gm = GameManager::Instance()) gm->WalkwaysChanged();
}

void PresentManager::ReadPresent() {
    Clear();
    Engine::BackendService& backend = Engine::Backend();
    const std::optional<std::string> user = backend.CurrentUserName();
    if (!user) {
        // Logged once per logged-out spell, not at every one-second retry; a fetch with a user
        // re-arms it.
        if (!toldNoUser) Engine::Log::Info("received presents wait for a backend user to log in");
        toldNoUser = true;
        delayTime = kLoggedOutRetry;
        return;
    }
    toldNoUser = false;
    // The number ties a report to its query. If query 2 goes out before report 1 arrives, fetches
    // is 2 and report 1 is dropped; placing both would append to the same list and put two copies
    // at one marker.
    const uint64_t fetch = ++fetches;
    Engine::Handle<PresentManager> self = this;
    backend.Find(Engine::BackendQuery(PresentRecord::kClass)
                     .WhereNotEqualTo(PresentRecord::kUserName, *user)
                     .OrderByAscending(PresentRecord::kReadCount)
                     .Limit(kFetchLimit),
                 [self, fetch](const Engine::Result<std::vector<Engine::BackendObjectPtr>>& found) {
                     if (!self || self->fetches != fetch) return;
                     if (!found) {
                         Engine::Log::Warning("received presents could not be fetched: " + found.error());
                         return;
                     }
                     self->Place(found.value());
                 });
}

void PresentManager::Place(const std::vector<Engine::BackendObjectPtr>& records) {
    GameManager* gm = GameManager::Instance();
    const DecoManager* decos = gm ? gm->DecoManager.Get() : nullptr;
    for (const Engine::BackendObjectPtr& record : records) {
        if (!record) continue;
        auto present = std::make_shared<PresentData>();
        present->DecoId = PresentRecord::Int(*record, PresentRecord::kDecoId);
        present->Message = PresentRecord::Text(*record, PresentRecord::kMessage);
        present->PlayerName = PresentRecord::Text(*record, PresentRecord::kPlayerName);
        present->ReadCount = PresentRecord::Int(*record, PresentRecord::kReadCount);
        present->backendRecord = record;
        // Without a game manager or decoration manager every present is left out here, so the list
        // stays empty and the placing loop does not run.
        const DecoData* deco = decos ? decos->GetDecoDataById(present->DecoId) : nullptr;
        if (!deco || !deco->model) {
            Engine::Log::Warning("a received present of decoration " + std::to_string(present->DecoId) +
                                 ", which this game does not have, is left out");
            continue;
        }
        presentDatas.push_back(std::move(present));
    }
    // The order decides the marker and who is cut below. Equal counts keep the order in which the
    // backend returned them.
    std::stable_sort(presentDatas.begin(), presentDatas.end(),
                     [](const auto& a, const auto& b) { return a->ReadCount < b->ReadCount; });

    const std::vector<PresentPosition*> markers = Markers();
    // With 10 presents and 8 markers, indexes 0 to 7 stay, so markers[i] below is always in range.
    if (presentDatas.size() > markers.size()) {
        Engine::Log::Warning("the scene has " + std::to_string(markers.size()) + " present markers for " +
                             std::to_string(presentDatas.size()) + " presents: the most-read ones are left out");
        presentDatas.resize(markers.size());
    }
    for (size_t i = 0; i < presentDatas.size(); ++i) {
        PresentData& present = *presentDatas[i];
        present.pos = markers[i]->transform().position();
        // No null checks are needed: a present is in the list only if the first loop found its
        // decoration and model.
        const DecoData& deco = *decos->GetDecoDataById(present.DecoId);
        Engine::GameObject* copy = Engine::Instantiate(*deco.model, &transform());
        copy->name = "Present_" + deco.model->name;
        copy->tag = "Untagged";
        copy->transform().SetPosition(present.pos);
        copy->SetActive(true);
        objPool.emplace_back(copy);
        markers[i]->ShowLook(true);
    }
    // Reported once after all the copies stand, not once per copy.
    if (!presentDatas.empty() && gm) gm->WalkwaysChanged();
}

}  // namespace Velbrook
