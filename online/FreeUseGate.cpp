/*
 * Runs an action at once or after a video, and saves the changed count before the action in both
 * cases.
 */
#include "online/FreeUseGate.h"

#include "engine/core/Check.h"
#include "engine/core/Object.h"
#include "game/GameManager.h"
#include "game/Saturating.h"
#include "online/AdsShow.h"

namespace Velbrook {

void FreeUseGate(GameManager& gm, const std::string& placement, std::function<void(FreeUse)> action) {
    VELBROOK_CHECK(gm.PlayerSaveData(), "a gated action ran before the player record was read");
    PlayerData& record = *gm.PlayerSaveData();
    AdsShow* ads = gm.AdsShow_.Get();
    // Taken before the increment below: a use at count 10 still reports Counted, though it stores
    // 11, and the next one is due.
    const bool due = record.openCount > kFreeUses;
    if (due && ads && ads->ShowReady(placement)) {
        Engine::Handle<GameManager> manager = &gm;
        ads->ShowRewardedAd(
            [manager, action = std::move(action)](Engine::ShowResult) {
                // The record is looked up again: a resume during the video replaces it.
                if (!manager || !manager->PlayerSaveData()) return;
                manager->PlayerSaveData()->openCount = 0;
                manager->SavePlayerData();
                action(FreeUse::AfterVideo);
            },
            placement);
        return;
    }
    // Saturating matters because a wrap to a negative count would make uses free again.
    record.openCount = AddSaturated(record.openCount, 1);
    gm.SavePlayerData();
    action(due ? FreeUse::NoVideo : FreeUse::Counted);
}

}  // namespace Velbrook
