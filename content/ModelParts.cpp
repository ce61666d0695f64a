/*
 * Builds models out of flat-coloured child objects: the shape methods turn their measures into a
 * position, scale and rotation, and Part makes the object from them. Cylinders, cones and rods
 * fetch their unit mesh from the cache in PartMeshes, to which the builder holds only a reference,
 * so the cache must outlive the builder.
 */
#include "content/ModelParts.h"

#include <cmath>

#include "engine/render/MeshRenderer.h"

namespace Velbrook::Content {

using Engine::Quaternion;
using Engine::Vector3;

PartMeshes::Ptr PartMeshes::Frustum(float top, int segments) {
    // The top is rounded to thousandths to give a whole-number key: 0.25 becomes 250. Tops that
    // round to the same thousandth share whichever mesh was made first.
    const auto key = std::make_pair(static_cast<int>(std::lround(top * 1000)), segments);
    Ptr& mesh = frustums[key];
    // The mesh functions take radii, so the top diameter is halved to match the bottom radius of
    // 0.5.
    if (!mesh) mesh = top == 1 ? Engine::Mesh::Cylinder(0.5f, 1, segments) : Engine::Mesh::Cone(0.5f, 1, segments, top / 2);
    return mesh;
}

Quaternion TurnUpTo(Vector3 to) {
    const Vector3 d = to.normalized();
    const Vector3 axis = Vector3::Cross(Vector3::up(), d);
    // Both vectors have length 1, so these are the sine and cosine of the angle between them.
    const float s = axis.magnitude(), c = Vector3::Dot(Vector3::up(), d);
    // Parallel vectors give no usable axis: pointing up needs no turn, pointing down takes a half
    // turn about x.
    if (s < 1e-6f) return c > 0 ? Quaternion{} : Quaternion::AngleAxis(180, Vector3::right());
    return Quaternion::AngleAxis(std::atan2(s, c) * Engine::kRad2Deg, axis);
}

Engine::GameObject* ModelParts::Pivot(const char* name, Vector3 at) {
    Engine::GameObject* pivot = rt.CreateObject(name, &root->transform());
    pivot->transform().localPosition = at;
    return pivot;
}

Engine::GameObject* ModelParts::Box(const char* name, Color c, Vector3 centre, Vector3 size, Vector3 euler) {
    return Part(name, meshes.box, c, centre, size, Quaternion::Euler(euler));
}

Engine::GameObject* ModelParts::Ball(const char* name, Color c, Vector3 centre, Vector3 size) {
    return Part(name, meshes.ball, c, centre, size, {});
}

Engine::GameObject* ModelParts::Wedge(const char* name, Color c, Vector3 centre, Vector3 size, Vector3 euler) {
    return Part(name, meshes.wedge, c, centre, size, Quaternion::Euler(euler));
}

Engine::GameObject* ModelParts::Cylinder(const char* name, Color c, Vector3 base, float diameter, float height,
                                         int segments) {
    return Part(name, meshes.Frustum(1, segments), c, base, {diameter, height, diameter}, {});
}

Engine::GameObject* ModelParts::Cone(const char* name, Color c, Vector3 base, float diameter, float height, float top,
                                     int segments, Vector3 euler) {
    // The scale widens the top along with the base, so the top is passed as a fraction: diameter
    // 0.4 and top 0.1 give a 0.25 frustum, which scales back to 0.1.
    return Part(name, meshes.Frustum(top / diameter, segments), c, base, {diameter, height, diameter},
                Quaternion::Euler(euler));
}

Engine::GameObject* ModelParts::Rod(const char* name, Color c, Vector3 from, Vector3 to, float diameter, int segments) {
    // The unit mesh stands on y = 0, so its foot goes to `from` and its height is scaled to the
    // distance.
    return Part(name, meshes.Frustum(1, segments), c, from, {diameter, (to - from).magnitude(), diameter},
                TurnUpTo(to - from));
}

Engine::GameObject* ModelParts::Part(const char* name, const PartMeshes::Ptr& mesh, Color c, Vector3 at, Vector3 scale,
                                     Quaternion turn) {
    Engine::GameObject* part = rt.CreateObject(name, &root->transform());
    part->transform().localPosition = at;
    part->transform().localRotation = turn;
    part->transform().localScale = scale;
    auto* r = part->AddComponent<Engine::MeshRenderer>();
    r->mesh = mesh;
    r->color = c;
    return part;
}

}  // namespace Velbrook::Content
