#pragma once
// Who may move the main camera: gestures and the lottery place it directly in Normal; a scripted
// move eases it to a target (Move); an edit move eases it to a camp group and then holds it
// (EditMove -> Edit), while gestures move the edited object instead.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

namespace Velbrook {

class CameraManager : public Engine::Behaviour<CameraManager> {
public:
    enum class State { Normal = 0, Move = 1, EditMove = 2, Edit = 3 };

    Engine::Handle<Engine::Camera> camera;  // set in the scene
    Engine::Vector3 nextPos;                // metres: target of an eased move
    State state = State::Normal;
    float moveTime = 0;                     // 0 to 1 (and past): progress of an eased move

    Engine::Camera* Camera() const { return camera.Get(); }
    bool IsEdit() const { return state == State::Edit; }

    // Normal only: puts the camera there at once and re-checks the view against the open area.
    void SetMove(Engine::Vector3 pos);
    void SetMoveTarget(Engine::Vector3 pos);
    void SetEdit(Engine::Vector3 pos);
    void SetCampEdit() { state = State::Edit; }
    void SetNormal() { state = State::Normal; }

protected:
    void OnUpdate() override;

private:
    void Ease();
};

}  // namespace Velbrook
