/*
 * Tests a ray against each triangle of a mesh in local space and keeps the nearest crossing. The
 * cost grows with the triangle count, as there is no spatial index.
 */
#include "engine/physics/MeshCollider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/LocalSpace.h"

namespace Engine {

using namespace PhysicsDetail;

bool MeshCollider::Intersect(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    if (!sharedMesh) return false;
    const Transform& t = transform();
    LocalRay l = ToLocal(t, ray);
    const auto& v = sharedMesh->vertices;
    const auto& tri = sharedMesh->triangles;
    // Starting at maxDistance makes one comparison serve both the range limit and the search for
    // the nearest triangle.
    float best = maxDistance;
    Vector3 bestNormal;
    bool found = false;
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        if (tri[i] < 0 || tri[i + 1] < 0 || tri[i + 2] < 0) continue;
        size_t ia = static_cast<size_t>(tri[i]), ib = static_cast<size_t>(tri[i + 1]), ic = static_cast<size_t>(tri[i + 2]);
        if (ia >= v.size() || ib >= v.size() || ic >= v.size()) continue;
        // Moller-Trumbore, both faces.
        Vector3 e1 = v[ib] - v[ia], e2 = v[ic] - v[ia];
        Vector3 p = Vector3::Cross(l.direction, e2);
        float det = Vector3::Dot(e1, p);
        // A determinant near zero means the ray runs parallel to the triangle or the triangle has
        // no area, and the division below would blow up.
        if (std::fabs(det) < 1e-12f) continue;
        float inv = 1 / det;
        Vector3 s = l.origin - v[ia];
        float u = Vector3::Dot(s, p) * inv;
        if (u < 0 || u > 1) continue;
        Vector3 q = Vector3::Cross(s, e1);
        float w = Vector3::Dot(l.direction, q) * inv;
        if (w < 0 || u + w > 1) continue;
        float d = Vector3::Dot(e2, q) * inv;
        if (d < 0 || d > best) continue;
        best = d;
        bestNormal = Vector3::Cross(e1, e2);
        found = true;
    }
    if (!found) return false;
    hit.distance = best;
    hit.point = ray.GetPoint(best);
    Vector3 n = NormalToWorld(t, bestNormal);
    // The cross product follows the winding, so the normal is flipped when it points along the
    // ray.
    hit.normal = Vector3::Dot(n, ray.direction) > 0 ? -n : n;
    return true;
}

}  // namespace Engine
