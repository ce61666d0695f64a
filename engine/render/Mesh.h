#pragma once
// Triangle geometry in an object's local space (metres). Shared between renderers, colliders and
// the navigation build through std::shared_ptr<const Mesh>; copies of a template share it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Color.h"

namespace Engine {

struct Mesh {
    std::string name;
    std::vector<Vector3> vertices;
    // Three vertex indices per triangle; (b - a) x (c - a) points to the front (the outside).
    std::vector<int> triangles;
    // One colour per vertex, multiplied by the renderer's colour and blended across each face
    // (give a face's three vertices one colour for a flat face). Empty: every vertex is white.
    // A list of another length than `vertices` is ignored (drawn white).
    std::vector<Color> colors;

    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }

    // Adds `part` placed by position x rotation x scale (in this mesh's space), its vertices
    // painted `color` (times the part's own colours): models built of coloured primitives become
    // one mesh, drawn in one go. A scale that mirrors keeps the faces wound outwards.
    void Append(const Mesh& part, Color color, Vector3 position = {}, const Quaternion& rotation = {},
                Vector3 scale = {1, 1, 1});
    // The smallest box holding every vertex; both corners zero for a mesh without vertices.
    Vector3 BoundsMin() const;
    Vector3 BoundsMax() const;

    // A copy of `mesh` with every vertex painted `color`.
    static std::shared_ptr<const Mesh> Painted(const Mesh& mesh, Color color);

    // A horizontal rectangle centred on the origin at y = 0, facing up (+y).
    static std::shared_ptr<const Mesh> Plane(float width, float depth);
    // A box centred on the origin.
    static std::shared_ptr<const Mesh> Box(Vector3 size);
    // An upright cylinder standing on y = 0, with `segments` sides (at least 3).
    static std::shared_ptr<const Mesh> Cylinder(float radius, float height, int segments = 12);
    // An upright cone standing on y = 0 with its tip at `height`; a positive topRadius cuts it
    // flat there instead (a frustum, which may also widen upwards).
    static std::shared_ptr<const Mesh> Cone(float radius, float height, int segments = 12, float topRadius = 0);
    // A sphere centred on the origin: `segments` (at least 3) around, `rings` (at least 2) bands
    // from pole to pole, one vertex at each pole.
    static std::shared_ptr<const Mesh> Sphere(float radius, int segments = 12, int rings = 6);
    // A triangular prism centred on its bounding box: the bottom a size.x by size.z rectangle,
    // the two slopes meeting in a ridge along x at the top (a roof, a tent).
    static std::shared_ptr<const Mesh> Wedge(Vector3 size);
};

}  // namespace Engine
