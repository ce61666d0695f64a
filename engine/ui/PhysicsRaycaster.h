#pragma once
// Put on a camera object: casts the camera's ray through the point into the physics colliders
// on `eventMask` (every layer but the ignore-ray layer by default), up to the far plane. Every
// collider hit is a result, nearest first.
#include "engine/core/Component.h"
#include "engine/physics/Physics.h"
#include "engine/ui/BaseRaycaster.h"

namespace Engine {

class PhysicsRaycaster : public Behaviour<PhysicsRaycaster, BaseRaycaster> {
public:
    int eventMask = Physics::DefaultRaycastLayers;

    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
    Camera* eventCamera() const override;
};

}  // namespace Engine
