/*
 * Turns drags and pinches on the panel into a camera glide. The handlers set power, the step added
 * to the camera position each frame, and restart time at 1; OnUpdate then fades the step, keeps
 * the result within the height and area limits and passes it to the camera manager. In the Edit
 * state drags go to the camp and decoration managers instead.
 */
#include "field/InputScreen.h"

#include <algorithm>

#include "camp/CampManager.h"
#include "deco/DecoManager.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "field/CameraManager.h"
#include "field/InputExtensions.h"
#include "game/GameManager.h"

namespace Velbrook {

void InputScreen::OnCreate() {
    Input::TouchEventSender* sender = Input::InputExtensions::OnTouchEvent(GetComponent<Engine::RectTransform>());
    if (!sender) return;
    // The panel lives as long as its sender (they share the object), so the handlers may hold
    // a handle to this component and check it.
    Engine::Handle<InputScreen> self = this;
    sender->dragEvent.Subscribe([self](const Input::TouchEventArgs& e) {
        if (self && e.pointerEventData) self->OnDragScreen(e.pointerEventData->delta);
    });
    sender->pinchEvent.push_back([self](float value) {
        if (self) self->OnPinch(value);
    });
}

void InputScreen::OnDragScreen(Engine::Vector2 delta) {
    // A drag replaces the current glide, whereas a pinch adds to it.
    power = {};
    Engine::Camera* cam = Engine::Camera::main();
    GameManager* gm = GameManager::Instance();
    if (!cam || !gm) return;
    const Engine::Vector3 f = cam->transform().forward();
    const Engine::Vector3 r = cam->transform().right();
    // Negated below, so the camera moves against the finger and the ground appears to follow it.
    const Engine::Vector3 v = f * delta.y + r * delta.x;
    if (gm->CameraManager && gm->CameraManager->state == CameraManager::State::Edit) {
        power = -v * DragSpeed * 4;
        power.y = 0;
        time = 1;
        if (gm->CampManager) gm->CampManager->SetEditDrag(power);
        if (gm->DecoManager) gm->DecoManager->SetEditDrag(power);
        return;
    }
    // The step grows with height, so a drag covers more ground from further up. At height 10 the
    // factor is 4, the same as the fixed one for editing.
    power = -v * DragSpeed * cam->transform().position().y * 0.4f;
    power.y = 0;
    time = 1;
}

void InputScreen::OnPinch(float value) {
    Engine::Camera* cam = Engine::Camera::main();
    if (!cam) return;
    power = power + cam->transform().forward() * value * PinchSpeedTap;
    time = 1;
}

void InputScreen::OnUpdate() {
    if (time <= 0) return;
    time -= 0.2f * static_cast<float>(Engine::Time::deltaTime);
    // The fade compounds: time takes 5 s to run out, but at 50 frames a second less than a
    // hundredth of the step is left after one.
    power = power * std::clamp(time, 0.0f, 1.0f);
    Engine::Camera* cam = Engine::Camera::main();
    GameManager* gm = GameManager::Instance();
    if (!cam || !gm || !gm->CameraManager) return;
    const Engine::Vector3 here = cam->transform().position();
    Engine::Vector3 p = here + power;
    if (p.y < DownLimit) {
        // Keeping the old x and z stops a zoom that reaches the limit from sliding the camera
        // sideways.
        p = {here.x, DownLimit, here.z};
        power = {};
    }
    if (p.y > UpLimit) {
        p = {here.x, UpLimit, here.z};
        power = {};
    }
    if (AreaLimit) {
        // The area is a flat rectangle whose y range bounds world z. Touching an edge ends the
        // whole glide, including any motion along that edge.
        const Engine::Vector3 kept{std::clamp(p.x, AreaLimit->xMin(), AreaLimit->xMax()), p.y,
                                   std::clamp(p.z, AreaLimit->yMin(), AreaLimit->yMax())};
        if (kept != p) {
            p = kept;
            power = {};
        }
    }
    gm->CameraManager->SetMove(p);
}

}  // namespace Velbrook
