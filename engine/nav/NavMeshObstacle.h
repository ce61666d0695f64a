#pragma once
// Marks its object as a thing agents walk around (a building, a tree): NavMeshSurface cuts its
// shape's floor out of the navigation mesh when it builds. The shape is placed by the object's
// transform; a box follows the object's rotation, a cylinder stays upright.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

struct NavMeshBuildInput;

class NavMeshObstacle : public Behaviour<NavMeshObstacle> {
public:
    enum class Shape { Box, Cylinder };
    Shape shape = Shape::Box;
    Vector3 center;                // local, metres
    Vector3 size = Vector3::one();  // local box size, metres
    float radius = 0.5f;           // local cylinder radius (scaled by the larger of x and z scale)
    float height = 2;              // local cylinder height (scaled by y), centred on `center`

    // Adds this obstacle's cut, in its current world placement.
    void AddTo(NavMeshBuildInput& input) const;
};

}  // namespace Engine
