/*
 * Casts rays against the current runtime's registered colliders. RaycastAll filters by state and
 * layer, asks each collider for its hit and sorts them; Raycast takes the first, so it costs as
 * much as the full query.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    for (Collider* c : PhysicsWorld::Get().colliders.Items()) {
        if (c->IsDestroying() || !c->isActiveAndEnabled()) continue;
        int layer = c->gameObject()->layer;
        // The range check comes first because shifting by a negative or too large count is
        // undefined.
        if (layer < 0 || layer > 31 || !(static_cast<unsigned>(layerMask) & (1u << layer))) continue;
        RaycastHit h;
        if (c->Raycast(ray, h, maxDistance)) hits.push_back(h);
    }
    // Stability keeps equal distances in creation order.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits = RaycastAll(ray, maxDistance, layerMask);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

}  // namespace Engine
