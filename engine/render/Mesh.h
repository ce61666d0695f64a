#pragma once
// Triangle geometry in an object's local space (metres). Shared between renderers, colliders and
// the navigation build through std::shared_ptr<const Mesh>; copies of a template share it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

struct Mesh {
    std::string name;
    std::vector<Vector3> vertices;
    // Three vertex indices per triangle; (b - a) x (c - a) points to the front (the outside).
    std::vector<int> triangles;

    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }

    // A horizontal rectangle centred on the origin at y = 0, facing up (+y).
    static std::shared_ptr<const Mesh> Plane(float width, float depth);
    // A box centred on the origin.
    static std::shared_ptr<const Mesh> Box(Vector3 size);
    // An upright cylinder standing on y = 0, with `segments` sides (at least 3).
    static std::shared_ptr<const Mesh> Cylinder(float radius, float height, int segments = 12);
};

}  // namespace Engine
