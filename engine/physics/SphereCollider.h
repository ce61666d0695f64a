#pragma once
// A sphere around `center` (in the object's local space). The world radius is `radius` times the
// largest of the object's world scale factors; `radius` itself is the unscaled setting.
#include "engine/physics/Collider.h"

namespace Engine {

class SphereCollider : public Behaviour<SphereCollider, Collider> {
public:
    Vector3 center;     // local, metres
    float radius = 0.5f;  // metres, before scaling

protected:
    bool Intersect(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
};

}  // namespace Engine
