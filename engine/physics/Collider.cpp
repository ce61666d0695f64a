/*
 * Registers colliders with the PhysicsWorld for their lifetime and wraps each shape's Intersect in
 * the checks they share.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

void Collider::OnCreate() { PhysicsWorld::Get().colliders.Add(this); }
void Collider::OnDestroy() { PhysicsWorld::Get().colliders.Remove(this); }

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    // Written as a negation so that a NaN distance is rejected too.
    if (ray.direction.sqrMagnitude() == 0 || !(maxDistance >= 0)) return false;
    // A local result leaves the caller's hit untouched on a miss.
    RaycastHit h;
    if (!Intersect(ray, maxDistance, h)) return false;
    h.collider = const_cast<Collider*>(this);
    hit = h;
    return true;
}

}  // namespace Engine
