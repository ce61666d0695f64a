/*
 * Runs the placement edit as a small state machine over a live placement and a committed copy.
 * SetEdit opens it and commits the current values; drags count only after SetMove, while SetRotate
 * turns the object at once. SetEditChange keeps the result, so that EndEdit has nothing to undo;
 * without it EndEdit puts the committed placement back.
 */
#include "deco/DecoBase.h"

#include "engine/core/GameObject.h"
#include "game/GameManager.h"
#include "ui/UIManager.h"

namespace Velbrook {

void DecoBase::OnCreate() {
    defaultPos = transform().position();
    defaultRotate = transform().eulerAngles().y;
}

void DecoBase::OnLateUpdate() {
    if (!IsEdit()) return;
    if (GameManager* gm = GameManager::Instance(); gm && gm->UIManager) gm->UIManager->SetEditMenu(this);
}

void DecoBase::Setup(int32_t id, int32_t groupid, float x, float z, float rotate) {
    decoID = id;
    campGroupID = groupid;
    editPos = {x, 0, z};
    editRotate = rotate;
    ApplyRotation();
    transform().SetPosition(editPos);
}

void DecoBase::ApplyRotation() {
    transform().SetRotation(Engine::Quaternion::Euler(0, defaultRotate + editRotate, 0));
}

void DecoBase::Commit() {
    oldEditPos = editPos;
    oldEditRotate = editRotate;
    changed = false;
}

void DecoBase::SetEdit() {
    currentState = State::Edit;
    if (GameManager* gm = GameManager::Instance()) gm->TargetModel(gameObject());
    Commit();
}

void DecoBase::SetEditChange() { Commit(); }
void DecoBase::SetMove() { currentState = State::Pos; }

// Toggles between 0 and 90 degrees. It also leaves the Pos state, so drags are ignored until
// SetMove is called again.
void DecoBase::SetRotate() {
    currentState = State::Rotate;
    editRotate = editRotate > 1.0f ? 0.0f : 90.0f;
    ApplyRotation();
    changed = true;
}

void DecoBase::SetEditDrag(Engine::Vector3 drag) {
    if (currentState != State::Pos) return;
    // Subtracted because the drag runs opposite to the motion: x 3 with a drag of 1 gives 2.
    editPos = editPos - drag;
    transform().SetPosition(defaultPos + editPos);
    changed = true;
}

void DecoBase::EndEdit() {
    currentState = State::Normal;
    if (!changed) return;
    editPos = oldEditPos;
    editRotate = oldEditRotate;
    ApplyRotation();
    transform().SetPosition(defaultPos + editPos);
    changed = false;
}

void DecoBase::TouchDown(Engine::Vector2 pos) {
    touchPos = pos;
    touched = true;
}

void DecoBase::TouchDrag(Engine::Vector2 pos) {
    // Moving over half a pixel cancels the tap until the next touch-down, even if the finger
    // returns.
    if (Engine::Vector2::Distance(touchPos, pos) > 0.5f) touched = false;
}

void DecoBase::TouchUp(Engine::Vector2) {
    if (touched && currentState == State::Normal)
        if (GameManager* gm = GameManager::Instance()) gm->StartDecoEdit(this);
}

}  // namespace Velbrook
