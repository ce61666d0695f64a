// The primitive solids: closed, wound outwards (the renderer lights each face by the normal its
// winding gives, so an inward face draws dark on the sunny side), and of the size asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/render/Mesh.h"

using namespace Engine;

namespace {

float PolygonArea(float radius, int sides) {
    return 0.5f * static_cast<float>(sides) * radius * radius * std::sin(2 * kPi / static_cast<float>(sides));
}

struct SolidCase {
    const char* name;
    std::function<std::shared_ptr<const Mesh>()> make;
    Vector3 min, max;  // the bounds asked for
    float volume;      // of the faceted solid; 0 where only a range is known (see below)
};

// Signed volume by the divergence theorem: positive when the faces are wound outwards.
float SignedVolume(const Mesh& m) {
    float v = 0;
    for (size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
        const Vector3 a = m.vertices[m.triangles[i]], b = m.vertices[m.triangles[i + 1]], c = m.vertices[m.triangles[i + 2]];
        v += Vector3::Dot(a, Vector3::Cross(b, c)) / 6;
    }
    return v;
}

}  // namespace

// Guards against a face wound the wrong way, a missing face or a seam left open, and a solid
// drawn at the wrong size: every edge is walked once each way by the faces meeting at it, no
// face is degenerate, each face's normal points away from the middle of the (convex) solid, the
// bounds are the ones asked for, and the enclosed volume is the faceted solid's.
TEST(Mesh, SolidsAreClosedWoundOutwardsAndOfTheirSize) {
    const float r = 0.6f, h = 1.5f;
    const SolidCase cases[] = {
        {"box", [] { return Mesh::Box({1, 2, 3}); }, {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}, 6},
        // Twelve sides put a vertex on +x and -x and on +z and -z.
        {"cylinder", [&] { return Mesh::Cylinder(r, h, 12); }, {-r, 0, -r}, {r, h, r}, PolygonArea(r, 12) * h},
        {"cone", [&] { return Mesh::Cone(r, h, 8); }, {-r, 0, -r}, {r, h, r}, PolygonArea(r, 8) * h / 3},
        {"frustum narrowing upwards", [&] { return Mesh::Cone(r, h, 8, r / 2); }, {-r, 0, -r}, {r, h, r},
         h / 3 * (PolygonArea(r, 8) + PolygonArea(r / 2, 8) + std::sqrt(PolygonArea(r, 8) * PolygonArea(r / 2, 8)))},
        {"frustum widening upwards", [&] { return Mesh::Cone(r / 2, h, 8, r); }, {-r, 0, -r}, {r, h, r},
         h / 3 * (PolygonArea(r, 8) + PolygonArea(r / 2, 8) + std::sqrt(PolygonArea(r, 8) * PolygonArea(r / 2, 8)))},
        {"sphere", [&] { return Mesh::Sphere(r, 12, 6); }, {-r, -r, -r}, {r, r, r}, 0},
        {"coarse sphere", [&] { return Mesh::Sphere(r, 4, 2); }, {-r, -r, -r}, {r, r, r}, 4 * r * r * r / 3},
        {"wedge", [] { return Mesh::Wedge({2, 1, 0.5f}); }, {-1, -0.5f, -0.25f}, {1, 0.5f, 0.25f}, 2 * 1 * 0.5f / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mesh = c.make();
        ASSERT_TRUE(mesh);
        ASSERT_EQ(mesh->triangles.size() % 3, 0u);
        ASSERT_GT(mesh->triangleCount(), 3);
        const int n = static_cast<int>(mesh->vertices.size());
        Vector3 lo = mesh->vertices[0], hi = mesh->vertices[0];
        for (const Vector3& v : mesh->vertices) {
            lo = {std::fmin(lo.x, v.x), std::fmin(lo.y, v.y), std::fmin(lo.z, v.z)};
            hi = {std::fmax(hi.x, v.x), std::fmax(hi.y, v.y), std::fmax(hi.z, v.z)};
        }
        for (auto [got, want] : {std::pair{lo, c.min}, std::pair{hi, c.max}}) {
            EXPECT_NEAR(got.x, want.x, 1e-5f);
            EXPECT_NEAR(got.y, want.y, 1e-5f);
            EXPECT_NEAR(got.z, want.z, 1e-5f);
        }
        const Vector3 middle = (lo + hi) * 0.5f;
        std::map<std::pair<int, int>, int> walked;  // directed edge -> times
        for (int t = 0; t < mesh->triangleCount(); ++t) {
            const int* idx = &mesh->triangles[static_cast<size_t>(t) * 3];
            for (int k = 0; k < 3; ++k) ASSERT_TRUE(idx[k] >= 0 && idx[k] < n) << "triangle " << t;
            const Vector3 a = mesh->vertices[idx[0]], b = mesh->vertices[idx[1]], cc = mesh->vertices[idx[2]];
            const Vector3 normal = Vector3::Cross(b - a, cc - a);
            EXPECT_GT(normal.magnitude(), 1e-6f) << "triangle " << t << " is degenerate";
            EXPECT_GT(Vector3::Dot(normal, (a + b + cc) * (1.0f / 3) - middle), 0) << "triangle " << t << " faces inwards";
            for (int k = 0; k < 3; ++k) ++walked[{idx[k], idx[(k + 1) % 3]}];
        }
        for (const auto& [edge, times] : walked) {
            EXPECT_EQ(times, 1) << "edge " << edge.first << "-" << edge.second << " walked the same way twice";
            EXPECT_EQ(walked.count({edge.second, edge.first}), 1u)
                << "edge " << edge.first << "-" << edge.second << " has no face on its other side";
        }
        const float volume = SignedVolume(*mesh);
        if (c.volume > 0) {
            EXPECT_NEAR(volume, c.volume, c.volume * 1e-4f);
        } else {
            // A faceted sphere lies inside the round one and holds more than its inscribed cube.
            EXPECT_LT(volume, 4 * kPi * r * r * r / 3);
            EXPECT_GT(volume, 8 * r * r * r / (3 * std::sqrt(3.0f)));
        }
    }
}

// Guards against a model built of parts coming out misplaced, inside out or wrongly coloured:
// each appended part keeps its shape at its placement (volume and bounds), mirrored parts stay
// wound outwards, colours multiply the part's own, and vertices before the first coloured part
// stay white.
TEST(Mesh, PartsAppendedKeepTheirPlaceWindingAndColour) {
    struct Case {
        const char* name;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
        Vector3 min, max;  // the appended part's bounds
        float volume;
    };
    const Case cases[] = {
        {"moved", {1, 2, 3}, {}, {1, 1, 1}, {0.5f, 1.5f, 2.5f}, {1.5f, 2.5f, 3.5f}, 1},
        {"stretched", {}, {}, {2, 1, 3}, {-1, -0.5f, -1.5f}, {1, 0.5f, 1.5f}, 6},
        {"mirrored on one axis", {}, {}, {-2, 1, 1}, {-1, -0.5f, -0.5f}, {1, 0.5f, 0.5f}, 2},
        {"mirrored on all three", {}, {}, {-1, -1, -1}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1},
        {"turned a quarter about y", {}, Quaternion::Euler({0, 90, 0}), {2, 1, 1}, {-0.5f, -0.5f, -1}, {0.5f, 0.5f, 1}, 2},
    };
    const Color red{1, 0, 0, 1}, grey{0.5f, 0.5f, 0.5f, 0.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh model;
        model.Append(*Mesh::Box({1, 1, 1}), red, c.position, c.rotation, c.scale);
        const Vector3 lo = model.BoundsMin(), hi = model.BoundsMax();
        for (int axis = 0; axis < 3; ++axis) {
            const float got[2] = {(&lo.x)[axis], (&hi.x)[axis]}, want[2] = {(&c.min.x)[axis], (&c.max.x)[axis]};
            EXPECT_NEAR(got[0], want[0], 1e-5f) << "axis " << axis;
            EXPECT_NEAR(got[1], want[1], 1e-5f) << "axis " << axis;
        }
        EXPECT_NEAR(SignedVolume(model), c.volume, 1e-4f) << "a positive volume: wound outwards";
        ASSERT_EQ(model.colors.size(), model.vertices.size());
        for (const Color& k : model.colors) EXPECT_EQ(k, red);
    }

    // A coloured part's colours are multiplied; an uncoloured mesh grown by a coloured part keeps
    // its own vertices white.
    Mesh model = *Mesh::Plane(1, 1);
    const size_t plain = model.vertices.size();
    const auto painted = Mesh::Painted(*Mesh::Box({1, 1, 1}), red);
    model.Append(*painted, grey, {0, 1, 0});
    ASSERT_EQ(model.colors.size(), model.vertices.size());
    for (size_t i = 0; i < plain; ++i) EXPECT_EQ(model.colors[i], Color::white());
    for (size_t i = plain; i < model.colors.size(); ++i) EXPECT_EQ(model.colors[i], (Color{0.5f, 0, 0, 0.5f}));
    EXPECT_EQ(model.triangleCount(), 2 + 12);
    EXPECT_NEAR(SignedVolume(model), 1, 1e-4f) << "the flat plane adds no volume";
}
