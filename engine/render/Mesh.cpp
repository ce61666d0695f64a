#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace Engine {

std::shared_ptr<const Mesh> Mesh::Plane(float width, float depth) {
    auto m = std::make_shared<Mesh>();
    m->name = "Plane";
    float hx = width * 0.5f, hz = depth * 0.5f;
    m->vertices = {{-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz}};
    m->triangles = {0, 2, 1, 0, 3, 2};
    return m;
}

std::shared_ptr<const Mesh> Mesh::Box(Vector3 size) {
    auto m = std::make_shared<Mesh>();
    m->name = "Box";
    Vector3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i)
        m->vertices.push_back({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    // Faces as quads of corner indices (bit 0 = +x, bit 1 = +y, bit 2 = +z), wound outwards.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) m->triangles.insert(m->triangles.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    return m;
}

std::shared_ptr<const Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    auto m = std::make_shared<Mesh>();
    m->name = "Cylinder";
    for (int i = 0; i < segments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        float x = radius * std::cos(a), z = radius * std::sin(a);
        m->vertices.push_back({x, 0, z});
        m->vertices.push_back({x, height, z});
    }
    int bottom = static_cast<int>(m->vertices.size());
    m->vertices.push_back({0, 0, 0});
    m->vertices.push_back({0, height, 0});
    int top = bottom + 1;
    for (int i = 0; i < segments; ++i) {
        int j = (i + 1) % segments;
        int b0 = 2 * i, t0 = 2 * i + 1, b1 = 2 * j, t1 = 2 * j + 1;
        m->triangles.insert(m->triangles.end(), {b0, t0, t1, b0, t1, b1});
        m->triangles.insert(m->triangles.end(), {bottom, b0, b1, top, t1, t0});
    }
    return m;
}

}  // namespace Engine
