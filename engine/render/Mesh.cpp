#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void Mesh::Append(const Mesh& part, Color color, Vector3 position, const Quaternion& rotation, Vector3 scale) {
    const int base = static_cast<int>(vertices.size());
    // Earlier vertices without colours were white; keep them so once colours start.
    if (colors.size() != vertices.size()) colors.assign(vertices.size(), Color::white());
    const bool ownColours = part.colors.size() == part.vertices.size();
    for (size_t i = 0; i < part.vertices.size(); ++i) {
        const Vector3 v = part.vertices[i];
        vertices.push_back(position + rotation * Vector3{v.x * scale.x, v.y * scale.y, v.z * scale.z});
        const Color c = ownColours ? part.colors[i] : Color::white();
        colors.push_back({c.r * color.r, c.g * color.g, c.b * color.b, c.a * color.a});
    }
    // An odd number of mirrored axes turns the faces inside out; swapping two corners turns them back.
    const bool mirrored = ((scale.x < 0) != (scale.y < 0)) != (scale.z < 0);
    for (size_t i = 0; i + 2 < part.triangles.size(); i += 3) {
        const int a = part.triangles[i] + base, b = part.triangles[i + 1] + base, c = part.triangles[i + 2] + base;
        if (mirrored) triangles.insert(triangles.end(), {a, c, b});
        else triangles.insert(triangles.end(), {a, b, c});
    }
}

Vector3 Mesh::BoundsMin() const {
    if (vertices.empty()) return {};
    Vector3 m = vertices.front();
    for (const Vector3& v : vertices) m = {std::min(m.x, v.x), std::min(m.y, v.y), std::min(m.z, v.z)};
    return m;
}

Vector3 Mesh::BoundsMax() const {
    if (vertices.empty()) return {};
    Vector3 m = vertices.front();
    for (const Vector3& v : vertices) m = {std::max(m.x, v.x), std::max(m.y, v.y), std::max(m.z, v.z)};
    return m;
}

std::shared_ptr<const Mesh> Mesh::Painted(const Mesh& mesh, Color color) {
    auto m = std::make_shared<Mesh>();
    m->name = mesh.name;
    m->Append(mesh, color);
    return m;
}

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

namespace {

// A ring of `segments` vertices at height y, starting on +x and turning towards +z, as the
// cylinder's: the windings below rely on that direction.
void AddRing(Mesh& m, float radius, float y, int segments) {
    for (int i = 0; i < segments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        m.vertices.push_back({radius * std::cos(a), y, radius * std::sin(a)});
    }
}

// The band between a lower and an upper ring of the same count, facing outwards.
void AddBand(Mesh& m, int lower, int upper, int segments) {
    for (int i = 0; i < segments; ++i) {
        int j = (i + 1) % segments;
        m.triangles.insert(m.triangles.end(), {lower + i, upper + i, upper + j, lower + i, upper + j, lower + j});
    }
}

// A fan from a point to a ring: `above` when the point lies above the ring (a tip or a top
// cap), facing outwards either way.
void AddFan(Mesh& m, int point, int ring, int segments, bool above) {
    for (int i = 0; i < segments; ++i) {
        int j = (i + 1) % segments;
        if (above)
            m.triangles.insert(m.triangles.end(), {ring + i, point, ring + j});
        else
            m.triangles.insert(m.triangles.end(), {point, ring + i, ring + j});
    }
}

}  // namespace

std::shared_ptr<const Mesh> Mesh::Cone(float radius, float height, int segments, float topRadius) {
    segments = std::max(segments, 3);
    auto m = std::make_shared<Mesh>();
    m->name = topRadius > 0 ? "Frustum" : "Cone";
    AddRing(*m, radius, 0, segments);
    int bottom = static_cast<int>(m->vertices.size());
    m->vertices.push_back({0, 0, 0});
    AddFan(*m, bottom, 0, segments, false);
    if (topRadius > 0) {
        int upper = static_cast<int>(m->vertices.size());
        AddRing(*m, topRadius, height, segments);
        AddBand(*m, 0, upper, segments);
        int top = static_cast<int>(m->vertices.size());
        m->vertices.push_back({0, height, 0});
        AddFan(*m, top, upper, segments, true);
    } else {
        int tip = static_cast<int>(m->vertices.size());
        m->vertices.push_back({0, height, 0});
        AddFan(*m, tip, 0, segments, true);
    }
    return m;
}

std::shared_ptr<const Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    auto m = std::make_shared<Mesh>();
    m->name = "Sphere";
    m->vertices.push_back({0, radius, 0});
    m->vertices.push_back({0, -radius, 0});
    // Rings from the top down; ring k sits at the polar angle pi k / rings.
    for (int k = 1; k < rings; ++k) {
        float polar = kPi * static_cast<float>(k) / static_cast<float>(rings);
        AddRing(*m, radius * std::sin(polar), radius * std::cos(polar), segments);
    }
    auto ring = [&](int k) { return 2 + (k - 1) * segments; };
    AddFan(*m, 0, ring(1), segments, true);
    for (int k = 1; k + 1 < rings; ++k) AddBand(*m, ring(k + 1), ring(k), segments);
    AddFan(*m, 1, ring(rings - 1), segments, false);
    return m;
}

std::shared_ptr<const Mesh> Mesh::Wedge(Vector3 size) {
    auto m = std::make_shared<Mesh>();
    m->name = "Wedge";
    Vector3 h = size * 0.5f;
    // Per end (0 at -x, 3 at +x): the bottom edge's near (-z) and far (+z) corners, the ridge.
    for (float x : {-h.x, h.x}) m->vertices.insert(m->vertices.end(), {{x, -h.y, -h.z}, {x, -h.y, h.z}, {x, h.y, 0}});
    m->triangles = {0, 1, 2, 3, 5, 4,                    // the ends
                    0, 4, 1, 0, 3, 4,                    // the bottom
                    0, 5, 3, 0, 2, 5, 1, 5, 2, 1, 4, 5};  // the near and far slopes
    return m;
}

}  // namespace Engine
