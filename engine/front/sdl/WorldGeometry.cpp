/*
 * Does the sums for a flat world drawn as a ball and builds triangle lists for its surroundings.
 * WorldBend::For picks the ball's top and curvature from a camera; Apply, Angle, VisibleAngle and
 * BuildHalo then all work from that one bend, with the ball's centre a radius below the top.
 * BuildGround and AddDisc give unbent positions. The builders append three separate vertices a
 * triangle and never clear `out`, so several can share a list.
 */
#include "engine/front/sdl/WorldGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Planet.h"

namespace Engine {

// Turns ground distance into an angle and height into extra radius. With radius 100 and the top at
// the origin, (50, 2, 0) has an angle of 0.5 and lies 102 from the centre, so it lands near (48.9,
// -10.5, 0).
Vector3 WorldBend::Apply(Vector3 p) const {
    const float dx = p.x - top.x, dz = p.z - top.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // The top itself does not move, and returning early there avoids a division by zero below.
    if (inverseRadius <= 0 || d < 1e-5f) return p;
    const float r = 1 / inverseRadius, a = d * inverseRadius, h = r + p.y;
    const float out = h * std::sin(a) / d;
    return {top.x + dx * out, h * std::cos(a) - r, top.z + dz * out};
}

// Height plays no part, and the result is not capped: a point far enough away gives more than pi.
// Without a bend it is 0.
float WorldBend::Angle(Vector3 p) const {
    const float dx = p.x - top.x, dz = p.z - top.z;
    return std::sqrt(dx * dx + dz * dz) * inverseRadius;
}

WorldBend WorldBend::For(const Camera& camera, const Planet* planet) {
    WorldBend b;
    if (!planet || planet->radius <= 0) return b;
    b.inverseRadius = 1 / planet->radius;
    const Transform& t = camera.transform();
    const Vector3 eye = t.position(), forward = t.forward();
    b.top = {eye.x, 0, eye.z};
    // A nearly level view would meet the ground very far off, so it keeps the top under the
    // camera. At the limit, an eye 10 m up would already look 200 m along its line.
    if (forward.y < -0.05f && eye.y > 0) {
        // Distance along the view to height 0: from 10 m up with forward.y at -0.5 it is 20 m.
        const float along = eye.y / -forward.y;
        b.top = {eye.x + forward.x * along, 0, eye.z + forward.z * along};
    }
    return b;
}

float VisibleAngle(const WorldBend& bend, Vector3 eye, float height) {
    // Pi covers the whole ball, so a caller comparing angles with it rejects nothing.
    if (bend.inverseRadius <= 0) return kPi;
    const float r = bend.radius();
    // The eye against the ball's centre (top.x, -r, top.z).
    const Vector3 centre{bend.top.x, -r, bend.top.z};
    const Vector3 toEye = eye - centre;
    const float l = toEye.magnitude();
    // From inside or on the ball there is no rim, and acos below needs r / l under 1.
    if (l <= r) return kPi;
    // Seen from the eye the rim lies acos(r / l) from the point under it; that point lies
    // `tilt` from the top, and things standing `height` tall show over the rim from further on.
    const float tilt = std::atan2(std::sqrt(toEye.x * toEye.x + toEye.z * toEye.z), toEye.y);
    // How far past the rim something of this height still shows: 5 m on a radius of 100 adds about
    // 0.31 radians. A negative height counts as 0.
    const float over = std::acos(std::min(1.0f, r / (r + std::max(0.0f, height))));
    // The tilt is added in full, as if every point lay on the side the eye leans to, so the limit
    // may be too wide but does not cut off the far side. An eye 20 m over the top of a 100 m ball
    // gets about 0.59 + 0 + 0.31.
    return std::min(kPi, std::acos(r / l) + tilt + over);
}

namespace {

// A steady number in [0, 1) for a cell's face: the same face looks the same in every frame.
float Hash(int x, int z, int face) {
    // Unsigned sums wrap without undefined behaviour, so negative cells work as well.
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u ^
                 static_cast<uint32_t>(face) * 83492791u;
    // Only the low 16 bits are used at the end, so the shifts fold the higher bits into them.
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffu) / 65536.0f;
}

void Push(std::vector<SceneVertex>& out, Vector3 p, Vector3 n, Color c) {
    out.push_back({p.x, p.y, p.z, n.x, n.y, n.z, 0, 0, c.r, c.g, c.b, c.a});
}

// Alpha is blended too; `t` is not clamped, with 0 giving `a` and 1 giving `b`.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void BuildGround(const Planet& planet, Vector3 centre, std::vector<SceneVertex>& out) {
    // The lower bound keeps a zero or tiny cell from dividing by zero or flooding the list with
    // triangles.
    const float cell = std::max(0.25f, planet.groundCell);
    const int reach = static_cast<int>(std::ceil(planet.groundReach / cell));
    // Cells are numbered from the world's origin, not from `centre`, so moving the centre leaves
    // each cell's corners, colour and diagonal as they were.
    const int cx = static_cast<int>(std::lround(centre.x / cell)), cz = static_cast<int>(std::lround(centre.z / cell));
    const Vector3 up{0, 1, 0};
    for (int j = -reach; j < reach; ++j)
        for (int i = -reach; i < reach; ++i) {
            const float mx = static_cast<float>(i) + 0.5f, mz = static_cast<float>(j) + 0.5f;
            // Measured from the cell's middle, which trims the square grid to a round patch.
            if (mx * mx + mz * mz > static_cast<float>(reach * reach)) continue;
            const int gx = cx + i, gz = cz + j;  // the cell's place in the world, in cells
            const float x0 = static_cast<float>(gx) * cell, z0 = static_cast<float>(gz) * cell;
            const Vector3 a{x0, 0, z0}, b{x0 + cell, 0, z0}, c{x0 + cell, 0, z0 + cell}, d{x0, 0, z0 + cell};
            const Color base = planet.GroundAt({x0 + cell / 2, 0, z0 + cell / 2});
            for (int face = 0; face < 2; ++face) {
                // Brightness runs from 1 - facetVariation to just under 1 + facetVariation: with
                // 0.1 and a hash of 0.75 it is 1.05.
                const float k = 1 + planet.facetVariation * (2 * Hash(gx, gz, face) - 1);
                const Color col{std::min(1.0f, base.r * k), std::min(1.0f, base.g * k), std::min(1.0f, base.b * k), 1};
                // Split along alternate diagonals, so the facets do not line up in long stripes.
                const bool flip = ((gx + gz) & 1) != 0;
                // All four triangles wind the same way seen from above; a new split must keep that
                // order or it will face down.
                const Vector3 faces[2][2][3] = {{{a, d, c}, {a, c, b}}, {{a, d, b}, {b, d, c}}};
                for (const Vector3& p : faces[flip ? 1 : 0][face]) Push(out, p, up, col);
            }
        }
}

void AddDisc(std::vector<SceneVertex>& out, Vector3 centre, Vector3 axisA, Vector3 axisB, Color middle, Color rim,
             int sides) {
    // The order of the axes decides the side the disc faces: x as axisA and z as axisB give a
    // normal straight up. Swapping them turns both normal and winding over.
    const Vector3 n = Vector3::Cross(axisB, axisA).normalized();
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
        Push(out, centre, n, middle);
        Push(out, centre + axisA * std::cos(a0) + axisB * std::sin(a0), n, rim);
        Push(out, centre + axisA * std::cos(a1) + axisB * std::sin(a1), n, rim);
    }
}

// On false neither `out` nor `rim` has been touched, so the caller must not read `rim` then.
bool BuildHalo(const WorldBend& bend, Vector3 eye, Vector3 cameraUp, Color horizon, Color fog, Color zenith,
               std::vector<SceneVertex>& out, Rim& rim) {
    if (bend.inverseRadius <= 0) return false;
    const float r = bend.radius();
    const Vector3 centre{bend.top.x, -r, bend.top.z};
    const Vector3 toCentre = centre - eye;
    const float l = toCentre.magnitude();
    // The small margin keeps the square root below clear of zero, where the rim would shrink to a
    // point.
    if (l <= r * 1.0001f) return false;
    const Vector3 w = toCentre / l;
    // The rim: the circle where the lines from the eye touch the ball.
    rim.towards = w;
    // From similar triangles: the rim's plane lies r * r / l from the centre towards the eye. With
    // r 100 and l 200, the middle is 150 from the eye and the radius about 86.6.
    rim.middle = eye + toCentre * (1 - r * r / (l * l));
    rim.radius = r * std::sqrt(l * l - r * r) / l;
    // Takes out the part of the camera's up along the line of sight, leaving a direction within
    // the rim's plane. If hardly anything is left, an axis square to the world's right stands in.
    Vector3 up = cameraUp - w * Vector3::Dot(cameraUp, w);
    if (up.magnitude() < 1e-4f) up = Vector3::Cross(w, Vector3::right());
    rim.up = up.normalized();
    rim.right = Vector3::Cross(rim.up, w).normalized();
    // Rings outwards from the rim; the last one is the zenith colour the picture is cleared to.
    const float scale[] = {0.995f, 1.03f, 1.12f, 1.45f, 2.4f};
    // One colour for each entry of `scale`. The first ring lies just inside the rim, so the sky
    // overlaps the ball's edge and leaves no gap.
    const Color colour[] = {horizon, Mix(horizon, fog, 0.6f), fog, Mix(fog, zenith, 0.65f), zenith};
    constexpr int kRings = 5, kSides = 72;
    const Vector3 n = -w;
    auto at = [&](int ring, int side) {
        const float a = 2 * kPi * static_cast<float>(side) / kSides;
        return rim.middle + (rim.right * std::cos(a) + rim.up * std::sin(a)) * (rim.radius * scale[ring]);
    };
    // Each pass joins a ring to the next, so five rings make four bands, 1728 vertices in all. The
    // colours blend across each band.
    for (int ring = 0; ring + 1 < kRings; ++ring)
        for (int side = 0; side < kSides; ++side) {
            const Vector3 a = at(ring, side), b = at(ring, side + 1), c = at(ring + 1, side + 1), d = at(ring + 1, side);
            Push(out, a, n, colour[ring]), Push(out, b, n, colour[ring]), Push(out, c, n, colour[ring + 1]);
            Push(out, a, n, colour[ring]), Push(out, c, n, colour[ring + 1]), Push(out, d, n, colour[ring + 1]);
        }
    return true;
}

std::shared_ptr<const Mesh> CloudMesh(int variant) {
    auto m = std::make_shared<Mesh>();
    m->name = "Cloud";
    // Balls along x, the middle ones the largest, squashed a little in height.
    const auto ball = Mesh::Sphere(0.5f, 9, 5);
    // From 3 to 5 balls for variants of 0 and up, repeating every three.
    const int count = 3 + variant % 3;
    for (int i = 0; i < count; ++i) {
        const float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.5f;
        // The sine is 0 at both ends and 1 in the middle, so sizes run from 0.45 to 0.85, with
        // 0.05 more on every other ball.
        const float size = 0.45f + 0.4f * std::sin(kPi * t) + 0.05f * static_cast<float>((variant + i) % 2);
        // Spreads the balls from -0.45 to 0.45 along x, lifts larger ones higher and shifts each
        // by -0.08, 0 or 0.08 in depth, so they do not form a straight row.
        const Vector3 at{(t - 0.5f) * 0.9f, size * 0.25f, 0.08f * static_cast<float>((i + variant) % 3 - 1)};
        // Each ball is turned 37 degrees further than the last, so the same facets do not repeat
        // side by side.
        m->Append(*ball, Color::white(), at, Quaternion::Euler(0, 37.0f * static_cast<float>(i + variant), 0),
                  {size, size * 0.8f, size});
    }
    return m;
}

}  // namespace Engine
