/*
 * Collects world-space triangles and obstacle prisms for NavMesh::Build. Meshes are moved to world
 * space and go through AddTriangles, which joins them into one index list. Boxes and cylinders are
 * reduced to points and a height range and go through AddCarve, which stores only convex
 * footprints with an area.
 */
#include "engine/nav/NavMeshBuildInput.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"

namespace Engine {

namespace {

// Andrew's monotone chain on (x, z); collinear points are dropped.
std::vector<Vector3> HullXZ(std::vector<Vector3> p) {
    // The chain needs its points in order of x, then z.
    std::sort(p.begin(), p.end(), [](Vector3 a, Vector3 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    if (p.size() < 3) return p;
    // Positive for a turn from x towards z. Zero or less means a bend the other way or a straight
    // line, and the middle point is dropped.
    auto cross = [](Vector3 o, Vector3 a, Vector3 b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); };
    std::vector<Vector3> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // Walks back for the other side; `t` keeps it from removing points of the finished first side.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    // The last point repeats the first. A unit square with a point at its centre ends as its 4
    // corners.
    h.resize(k - 1);
    return h;
}

}  // namespace

void NavMeshBuildInput::AddTriangles(const std::vector<Vector3>& worldVertices, const std::vector<int>& indices) {
    // Taken before the insert, to shift the new indices: with 100 vertices present, index 2
    // becomes 102.
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), worldVertices.begin(), worldVertices.end());
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        bool valid = true;
        for (size_t k = 0; k < 3; ++k)
            valid = valid && indices[i + k] >= 0 && static_cast<size_t>(indices[i + k]) < worldVertices.size();
        // One bad index drops the whole triangle, so the list stays in threes.
        if (!valid) continue;
        for (size_t k = 0; k < 3; ++k) triangles.push_back(base + indices[i + k]);
    }
}

void NavMeshBuildInput::AddMesh(const Mesh& mesh, const Transform& placement) {
    std::vector<Vector3> world;
    world.reserve(mesh.vertices.size());
    for (Vector3 v : mesh.vertices) world.push_back(placement.TransformPoint(v));
    AddTriangles(world, mesh.triangles);
}

void NavMeshBuildInput::AddCarve(const std::vector<Vector3>& points, float minY, float maxY) {
    Carve c;
    c.footprint = HullXZ(points);
    // Fewer than 3 hull points means a point or a line, which covers no floor.
    if (c.footprint.size() < 3) return;
    c.minY = std::min(minY, maxY);
    c.maxY = std::max(minY, maxY);
    carves.push_back(std::move(c));
}

void NavMeshBuildInput::AddBoxCarve(Vector3 center, Vector3 size, Quaternion rotation, float stepBelow) {
    std::vector<Vector3> corners;
    float minY = 1e30f, maxY = -1e30f;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the signs: 5 gives +x, -y, +z. A tilted box is carved by its shadow
        // on the ground, over its full height range.
        Vector3 local{(i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y, (i & 4 ? 0.5f : -0.5f) * size.z};
        Vector3 w = center + rotation * local;
        corners.push_back(w);
        minY = std::min(minY, w.y);
        maxY = std::max(maxY, w.y);
    }
    AddCarve(corners, minY - stepBelow, maxY);
}

void NavMeshBuildInput::AddCylinderCarve(Vector3 center, float radius, float height, float stepBelow) {
    // A 12-sided polygon drawn around the circle, so the cut covers all of it.
    constexpr int kSides = 12;
    // At radius 1 the corners lie at about 1.035, so the middles of the sides touch the circle.
    float r = std::fabs(radius) / std::cos(kPi / kSides);
    std::vector<Vector3> ring;
    for (int i = 0; i < kSides; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / kSides;
        ring.push_back({center.x + r * std::cos(a), center.y, center.z + r * std::sin(a)});
    }
    float h = std::fabs(height) * 0.5f;
    AddCarve(ring, center.y - h - stepBelow, center.y + h);
}

}  // namespace Engine
