#pragma once
// The shapes ray casts hit. A collider takes part while it is enabled and its object is active
// in a loaded scene; its object's `layer` chooses which ray casts see it.
#include <limits>

#include "engine/core/Component.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Ray.h"

namespace Engine {

class Collider : public Component {
public:
    // The first crossing of the ray with this collider's surface within maxDistance metres,
    // whatever the collider's layer and enabled state. A ray that starts inside a sphere or a box
    // does not hit it.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity()) const;

protected:
    // In world units; `hit.collider` is filled by the caller.
    virtual bool Intersect(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace Engine
