#pragma once
// A box in the object's local space (centre and size), turned and scaled with the object.
#include "engine/physics/Collider.h"

namespace Engine {

class BoxCollider : public Behaviour<BoxCollider, Collider> {
public:
    Vector3 center;                // local, metres
    Vector3 size = Vector3::one();  // local, metres

protected:
    bool Intersect(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
};

}  // namespace Engine
