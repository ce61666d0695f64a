#pragma once
// A walk over the navigation mesh: the corners where the straight walk turns, start first.
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

enum class NavMeshPathStatus {
    PathComplete,  // ends at the destination (or its nearest point on the mesh)
    PathPartial,   // the destination is not reachable; ends at the nearest reachable point
    PathInvalid,   // no path: a point lies too far from the mesh, or there is no mesh
};

struct NavMeshPath {
    std::vector<Vector3> corners;  // metres
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

    // Sum of the legs between corners, metres.
    float Length() const {
        float d = 0;
        for (size_t i = 1; i < corners.size(); ++i) d += Vector3::Distance(corners[i - 1], corners[i]);
        return d;
    }
};

}  // namespace Engine
