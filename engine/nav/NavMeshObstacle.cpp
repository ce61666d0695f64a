/*
 * Converts the obstacle's local shape to world size and position and adds it to the build input as
 * a box or cylinder cut.
 */
#include "engine/nav/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshBuildInput.h"

namespace Engine {

void NavMeshObstacle::AddTo(NavMeshBuildInput& input) const {
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    Vector3 worldCenter = t.TransformPoint(center);
    if (shape == Shape::Box) {
        Vector3 worldSize{std::fabs(size.x * s.x), std::fabs(size.y * s.y), std::fabs(size.z * s.z)};
        input.AddBoxCarve(worldCenter, worldSize, t.rotation());
    } else {
        // The footprint must stay round, so uneven scale takes the larger side.
        input.AddCylinderCarve(worldCenter, radius * std::max(std::fabs(s.x), std::fabs(s.z)), height * std::fabs(s.y));
    }
}

}  // namespace Engine
