/*
 * Runs the edit of a set of buildings, keeping at most one of them selected and passing each
 * command to it. The selected building is not stored but looked up by its own edit state, so
 * commands do nothing when none is in edit. Ending the edit resets the group first, then its
 * buildings, then the manager, camera, menu and camera target.
 */
#include "camp/CampGroup.h"

#include "camp/CampManager.h"
#include "field/CameraManager.h"
#include "game/GameManager.h"
#include "ui/UIManager.h"

namespace Velbrook {

CampBace* CampGroup::GetEditCamp() const {
    for (const auto& c : camps)
        if (c && c->IsEdit()) return c.Get();
    return nullptr;
}

void CampGroup::StartEdit() {
    currentState = State::Edit;
    if (!camps.empty() && camps.front()) camps.front()->SetEdit();
}

void CampGroup::SetEditCamp(CampBace* camp) {
    if (currentState != State::Edit || !camp) return;
    bool member = false;
    for (const auto& c : camps) member = member || c.Get() == camp;
    if (!member) return;
    // Every building leaves its edit before the new one enters, since GetEditCamp returns the
    // first it finds. Moves not yet committed on the earlier building are undone by this.
    for (const auto& c : camps)
        if (c) c->EndEdit();
    camp->SetEdit();
}

void CampGroup::SetEditDrag(Engine::Vector3 drag) {
    if (CampBace* c = GetEditCamp()) c->SetEditDrag(drag);
}
void CampGroup::SetMove() {
    if (CampBace* c = GetEditCamp()) c->SetMove();
}
void CampGroup::SetEdit() {
    if (CampBace* c = GetEditCamp()) c->SetEdit();
}
void CampGroup::SetRotate() {
    if (CampBace* c = GetEditCamp()) c->SetRotate();
}
void CampGroup::SetChange() {
    if (CampBace* c = GetEditCamp()) c->SetEditChange();
}

void CampGroup::EndEdit() {
    // Leave Edit before calling the manager, so that the two never call each other in a loop.
    currentState = State::Normal;
    for (const auto& c : camps)
        if (c) c->EndEdit();
    GameManager* gm = GameManager::Instance();
    if (gm && gm->CampManager) gm->CampManager->EndEdit();
    if (gm && gm->CameraManager) gm->CameraManager->SetNormal();
    if (gm && gm->UIManager) gm->UIManager->EndCampEdit();
    if (gm) gm->TargetModel(nullptr);
}

}  // namespace Velbrook
