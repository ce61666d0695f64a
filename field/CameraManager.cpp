/*
 * Gates camera movement by state: direct placement works in Normal alone, while the two target
 * setters store a goal, restart the progress and leave the motion to OnUpdate. After a direct
 * placement or once an eased move has run its course, the game manager checks the view.
 */
#include "field/CameraManager.h"

#include "engine/core/Time.h"
#include "game/GameManager.h"

namespace Velbrook {

namespace {
void CheckArea() {
    if (GameManager* gm = GameManager::Instance()) gm->CheckCameraArea();
}
}  // namespace

void CameraManager::SetMove(Engine::Vector3 pos) {
    if (state != State::Normal || !camera) return;
    camera->transform().SetPosition(pos);
    CheckArea();
}

void CameraManager::SetMoveTarget(Engine::Vector3 pos) {
    nextPos = pos;
    state = State::Move;
    moveTime = 0;
}

void CameraManager::SetEdit(Engine::Vector3 pos) {
    nextPos = pos;
    state = State::EditMove;
    moveTime = 0;
}

// Each frame closes the share `moveTime` of what remains, so the move starts gently and lands
// exactly on the target when the share reaches 1.
void CameraManager::Ease() {
    if (!camera) return;
    Engine::Transform& t = camera->transform();
    t.SetPosition(Engine::Vector3::Lerp(t.position(), nextPos, std::min(moveTime, 1.0f)));
}

void CameraManager::OnUpdate() {
    const float dt = static_cast<float>(Engine::Time::deltaTime);
    switch (state) {
        case State::Move:
            // At double rate the share reaches 1 after half a second; an edit move takes a full
            // second.
            moveTime += 2 * dt;
            Ease();
            if (moveTime > 1) CheckArea();
            break;
        case State::EditMove:
            moveTime += dt;
            Ease();
            if (moveTime > 1) {
                // Leaving EditMove ends the easing, so the area check runs once for each edit
                // move.
                state = State::Edit;
                CheckArea();
            }
            break;
        case State::Normal:
        case State::Edit:
            break;
    }
}

}  // namespace Velbrook
