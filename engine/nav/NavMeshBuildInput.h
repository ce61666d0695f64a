#pragma once
// What a navigation mesh is built from, in world space: the walkable surfaces as triangles, and
// obstacles (buildings, trees) as upright prisms whose floor is cut out of the mesh, widened by
// the agent's radius.
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

struct Mesh;
class Transform;

struct NavMeshBuildInput {
    // An upright prism over a convex footprint (x and z of its points; y ignored). Walkable
    // floor whose height lies between minY and maxY is removed.
    struct Carve {
        std::vector<Vector3> footprint;
        float minY = 0, maxY = 0;  // metres
    };

    std::vector<Vector3> vertices;  // metres
    std::vector<int> triangles;     // three indices into `vertices` per triangle
    std::vector<Carve> carves;

    // Adds the triangles of `mesh` placed by `placement` (its world position, rotation, scale).
    void AddMesh(const Mesh& mesh, const Transform& placement);
    void AddTriangles(const std::vector<Vector3>& worldVertices, const std::vector<int>& indices);
    // Box and cylinder obstacles in world space. The cut reaches `stepBelow` metres below the
    // shape, so that the floor it stands on (at or a little under its base) is removed too.
    void AddBoxCarve(Vector3 center, Vector3 size, Quaternion rotation, float stepBelow = 0.5f);
    void AddCylinderCarve(Vector3 center, float radius, float height, float stepBelow = 0.5f);
    // The convex hull of `points` on the x/z plane.
    void AddCarve(const std::vector<Vector3>& points, float minY, float maxY);
};

}  // namespace Engine
