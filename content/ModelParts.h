#pragma once
// Low-poly models built from a few shared unit meshes: each part is a child object with a mesh
// renderer of one flat colour, its scale its size in metres. The icon generators place their
// parts the same way (same meshes, facet for facet), so a model and its icon can be compared part
// for part.
#include <map>
#include <memory>
#include <utility>

#include "engine/core/Runtime.h"
#include "engine/render/Color.h"
#include "engine/render/Mesh.h"

namespace Velbrook::Content {

// The unit meshes, shared by every part and every copy: the renderer draws all instances of a
// mesh in one call.
class PartMeshes {
public:
    using Ptr = std::shared_ptr<const Engine::Mesh>;
    Ptr box = Engine::Mesh::Box({1, 1, 1});
    Ptr ball = Engine::Mesh::Sphere(0.5f, 10, 6);
    Ptr wedge = Engine::Mesh::Wedge({1, 1, 1});

    // Diameter 1 at the bottom, standing on y = 0, 1 high; the top's diameter is `top`.
    Ptr Frustum(float top, int segments);

private:
    std::map<std::pair<int, int>, Ptr> frustums;
};

// The rotation that turns +y to `to` by the shortest way.
Engine::Quaternion TurnUpTo(Engine::Vector3 to);

// Adds parts under one object, placed in that object's local space. Each call returns the part,
// so that a model's moving parts can be found again.
class ModelParts {
public:
    using Vector3 = Engine::Vector3;
    using Color = Engine::Color;

    ModelParts(Engine::Runtime& rt, PartMeshes& meshes, Engine::GameObject* root) : rt(rt), meshes(meshes), root(root) {}

    Engine::GameObject* Root() const { return root; }
    // A builder for the parts of a child object (a pivot that turns a limb or a crown).
    ModelParts Under(Engine::GameObject* pivot) const { return {rt, meshes, pivot}; }
    // An empty child at `at`: a pivot, or an anchor.
    Engine::GameObject* Pivot(const char* name, Vector3 at);

    // A box by its centre and size; `euler` turns it about its centre (degrees).
    Engine::GameObject* Box(const char* name, Color c, Vector3 centre, Vector3 size, Vector3 euler = {});
    // An ellipsoid by its centre and its diameters along x, y and z.
    Engine::GameObject* Ball(const char* name, Color c, Vector3 centre, Vector3 size);
    // A prism by its centre and size, its ridge along x at the top before `euler` turns it.
    Engine::GameObject* Wedge(const char* name, Color c, Vector3 centre, Vector3 size, Vector3 euler = {});
    // An upright cylinder standing on `base`.
    Engine::GameObject* Cylinder(const char* name, Color c, Vector3 base, float diameter, float height, int segments = 12);
    // A cone or frustum standing on `base` (its top diameter `top`, 0 for a point); `euler`
    // turns it about the middle of its base.
    Engine::GameObject* Cone(const char* name, Color c, Vector3 base, float diameter, float height, float top = 0,
                             int segments = 12, Vector3 euler = {});
    // A round bar from one point to another (a log, a rope, a stick arm).
    Engine::GameObject* Rod(const char* name, Color c, Vector3 from, Vector3 to, float diameter, int segments = 6);

private:
    Engine::GameObject* Part(const char* name, const PartMeshes::Ptr& mesh, Color c, Vector3 at, Vector3 scale,
                             Engine::Quaternion turn);

    Engine::Runtime& rt;
    PartMeshes& meshes;
    Engine::GameObject* root;
};

}  // namespace Velbrook::Content
