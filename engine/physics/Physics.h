#pragma once
// Ray casts against the colliders of the current runtime.
//
// Layers: an object's `layer` (0 to 31) selects it by bit in a ray cast's layer mask. Layer 2 is
// the ignore-ray layer: the default mask leaves it out, so objects put there are never picked
// unless a caller asks for them by mask.
#include <limits>
#include <vector>

#include "engine/physics/RaycastHit.h"
#include "engine/render/Ray.h"

namespace Engine {

struct Physics {
    static constexpr int DefaultLayer = 0;
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr int UILayer = 5;
    static constexpr int AllLayers = ~0;
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // The nearest hit within maxDistance metres on the layers of layerMask, among the enabled
    // colliders of active objects. Of equally near hits the collider created first wins.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers);
    static bool Raycast(const Ray& ray, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers) {
        RaycastHit ignored;
        return Raycast(ray, ignored, maxDistance, layerMask);
    }
    // Every collider's nearest hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                              int layerMask = DefaultRaycastLayers);
};

}  // namespace Engine
