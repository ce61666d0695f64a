#pragma once
// A navigation mesh built with Recast and queried with Detour: convex polygons over the walkable
// ground, with the obstacles' floors cut out and every wall and obstacle kept the agent's radius
// away. Voxels and edge simplification make borders exact only to about a cell (cellSize), and
// heights on the mesh lie up to one cellHeight above the ground they were built from. One tile; fields of a few hundred metres a side fit (the mesh may hold at most 65535
// vertices).
//
// Queries snap a point to the mesh within `queryExtents` (half sizes, metres): a point farther
// from every polygon is "off the mesh". Single-threaded: a NavMesh's queries share one search
// state.
#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/nav/NavMeshBuildInput.h"
#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/nav/NavMeshPath.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace Engine {

class NavMesh {
public:
    // Fails (with the reason) when the input has no walkable triangle, the settings are out of
    // range, or the result is empty or too large.
    static Result<std::shared_ptr<NavMesh>> Build(const NavMeshBuildInput& input, const NavMeshBuildSettings& settings = {});

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    int polygonCount() const { return polygons; }
    int vertexCount() const { return vertices; }
    const NavMeshBuildSettings& settings() const { return buildSettings; }

    Vector3 queryExtents{2, 4, 2};

    // The nearest point of the mesh to `point`; false when `point` is off the mesh.
    bool SamplePosition(Vector3 point, Vector3& onMesh) const;
    // The walk between two points (each snapped to the mesh first): the straight line when the
    // mesh holds it whole, otherwise the corridor search's polygons pulled tight, which is near
    // the shortest walk but not always it. False when there is none (path.status PathInvalid); a
    // partial path still returns true.
    bool CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const;

    // The polygons as triangles (world metres), for drawing and for tests.
    void Triangulate(std::vector<Vector3>& outVertices, std::vector<int>& outTriangles) const;

private:
    NavMesh() = default;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    int polygons = 0;
    int vertices = 0;
    NavMeshBuildSettings buildSettings;
};

}  // namespace Engine
