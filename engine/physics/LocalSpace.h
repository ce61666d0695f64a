#pragma once
// Shared by the collider shapes: rays and normals between world and an object's local space.
#include "engine/core/Transform.h"
#include "engine/render/Ray.h"

namespace Engine::PhysicsDetail {

// The ray in the object's local space. The direction is the image of the world unit direction,
// so the parameter t of a local crossing is the world distance.
struct LocalRay {
    Vector3 origin, direction;
};
inline LocalRay ToLocal(const Transform& t, const Ray& ray) {
    Vector3 o = t.InverseTransformPoint(ray.origin);
    return {o, t.InverseTransformPoint(ray.origin + ray.direction) - o};
}
// A local surface normal in world space: normals transform by the inverse scale.
inline Vector3 NormalToWorld(const Transform& t, Vector3 n) {
    Vector3 s = t.lossyScale();
    auto inv = [](float v, float k) { return k != 0 ? v / k : 0.0f; };
    return (t.rotation() * Vector3{inv(n.x, s.x), inv(n.y, s.y), inv(n.z, s.z)}).normalized();
}


}  // namespace Engine::PhysicsDetail
