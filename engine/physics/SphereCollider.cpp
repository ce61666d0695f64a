/*
 * Solves the ray and sphere quadratic in world space, which relies on a unit ray direction.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace Engine {

bool SphereCollider::Intersect(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    float r = radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    Vector3 c = t.TransformPoint(center);
    Vector3 oc = ray.origin - c;
    float b = Vector3::Dot(oc, ray.direction);
    float q = oc.sqrMagnitude() - r * r;
    if (q <= 0) return false;  // starts inside (or on) the sphere
    float disc = b * b - q;
    // A positive b means the ray moves away from the centre.
    if (disc < 0 || b > 0) return false;
    // The smaller root is the entry. With radius 1 and the centre 5 ahead, b = -5, q = 24 and disc
    // = 1, giving 4.
    float d = -b - std::sqrt(disc);
    if (d > maxDistance) return false;
    hit.distance = d;
    hit.point = ray.GetPoint(d);
    hit.normal = (hit.point - c).normalized();
    return true;
}

}  // namespace Engine
