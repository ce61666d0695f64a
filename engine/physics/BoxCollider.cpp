/*
 * Finds where a ray enters a box by clipping it against three pairs of parallel faces in the
 * object's local space, where they line up with the axes. The entry distance needs no conversion
 * back; only the normal does.
 */
#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/physics/LocalSpace.h"
#include "engine/physics/Physics.h"

namespace Engine {

using namespace PhysicsDetail;

bool BoxCollider::Intersect(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    const Transform& t = transform();
    LocalRay l = ToLocal(t, ray);
    Vector3 lo = center - size * 0.5f, hi = center + size * 0.5f;
    float o[3] = {l.origin.x, l.origin.y, l.origin.z}, d[3] = {l.direction.x, l.direction.y, l.direction.z};
    float mn[3] = {lo.x, lo.y, lo.z}, mx[3] = {hi.x, hi.y, hi.z};
    float tNear = -Physics::Infinity, tFar = Physics::Infinity;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces cannot be divided by its direction: it either runs
        // between them or misses.
        if (d[i] == 0) {
            if (o[i] < mn[i] || o[i] > mx[i]) return false;
            continue;
        }
        float t1 = (mn[i] - o[i]) / d[i], t2 = (mx[i] - o[i]) / d[i];
        float entrySign = -1;  // entering through the min face
        if (t1 > t2) {
            std::swap(t1, t2);
            entrySign = 1;
        }
        // The latest entry among the axes is the real one. From z = -5 along +z at a centred box
        // of size 2, z gives 4 to 6, so the distance is 4 and the normal -z.
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
            sign = entrySign;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    // Entry behind the origin means the ray starts inside (or the box lies behind it).
    if (axis < 0 || tNear < 0 || tNear > maxDistance) return false;
    Vector3 n;
    (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = sign;
    hit.distance = tNear;
    hit.point = ray.GetPoint(tNear);
    hit.normal = NormalToWorld(t, n);
    return true;
}

}  // namespace Engine
