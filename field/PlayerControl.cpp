/*
 * Each late update takes one step of the collecting loop: stop for a full bag, choose a target,
 * walk towards it or pick it up. The chosen item is kept between frames until it is hidden or
 * gone, so a nearer one appearing meanwhile does not divert the walk. The animator's state integer
 * carries the pick-up from frame to frame.
 */
#include "field/PlayerControl.h"

#include "game/GameManager.h"

namespace Velbrook {

void PlayerControl::OnCreate() {
    agent = GetComponent<Engine::NavMeshAgent>();
    if (agent) agent->speed = kWalkSpeed;
    animator = GetComponent<Engine::Animator>();
    PlayFootEffect(0);
}

void PlayerControl::PlayFootEffect(int num) {
    if (!effect) return;
    if (num != 0) effect->Play();
    else effect->Stop();
}

// Written only when it changes, so the animator's transitions are not restarted every frame.
void PlayerControl::SetState(int value) {
    if (animator && animator->GetInteger("state") != value) animator->SetInteger("state", value);
}

ItemSprite* PlayerControl::GetNearItem() const {
    GameManager* gm = GameManager::Instance();
    if (!gm) return nullptr;
    ItemSprite* best = nullptr;
    float bestDistance = kNoItemFarther;
    const Engine::Vector3 here = transform().position();
    for (const auto& h : gm->ItemList) {
        ItemSprite* item = h.Get();
        if (!item || !item->IsEnable()) continue;
        float d = Engine::Vector3::Distance(item->transform().position(), here);
        if (d < bestDistance) {
            best = item;
            bestDistance = d;
        }
    }
    return best;
}

void PlayerControl::OnLateUpdate() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;  // the record itself exists from the game scene's start (GameManager::CompleteRecord)
    if (gm->IsBagMax()) {
        SetState(0);
        return;
    }
    // AddBag hides the item it takes, so the frame after a pick-up comes through here and chooses
    // anew.
    if (!targetItem || !targetItem->IsEnable()) {
        targetItem = GetNearItem();
        return;
    }
    const Engine::Vector3 target = targetItem->transform().position();
    if (agent) agent->SetDestination(target);
    const float d = Engine::Vector3::Distance(transform().position(), target);
    if (d < kPickReach) {
        PlayFootEffect(0);
        // The first frame in reach only switches the state, because the progress read below would
        // still belong to the previous one. The null test also guards that read.
        if (!animator || animator->GetInteger("state") != 2) {
            SetState(2);
            return;
        }
        if (animator->GetCurrentAnimatorStateInfo(0).normalizedTime >= 1) targetItem->AddBag();
        return;
    }
    SetState(1);
}

}  // namespace Velbrook
