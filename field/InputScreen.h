#pragma once
// The gesture panel behind the HUD: one-finger drags pan the camera and two-finger pinches zoom
// it, with inertia, between a lowest and a highest camera height and inside the area the scene
// allows. While a building or a decoration is edited, drags move the edited object instead.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Rect.h"

namespace Velbrook {

class InputScreen : public Engine::Behaviour<InputScreen> {
public:
    float DragSpeed = 0.001f;     // pan per pixel of finger movement (× camera height × 0.4)
    float PinchSpeedTap = 0.004f;  // metres along the view per pixel of pinch value
    float DownLimit = 4.5f;       // lowest camera height, metres
    float UpLimit = 20;           // highest camera height, metres
    // Where gestures may take the camera: x across the rectangle, world z along its y (metres).
    // Reaching an edge ends the glide, as the height limits do. Unset: anywhere.
    std::optional<Engine::Rect> AreaLimit;
    Engine::Vector3 power;        // metres the camera moves this frame (the glide)
    float time = 0;               // glide level: 1 after a gesture, falling by 0.2 a second

    void OnDragScreen(Engine::Vector2 delta);
    void OnPinch(float value);

protected:
    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace Velbrook
