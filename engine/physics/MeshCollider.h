#pragma once
// The triangles of a mesh in the object's local space, for ground of any shape. Both faces of a
// triangle are hit, so the winding of ground meshes does not matter.
#include <memory>

#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"

namespace Engine {

class MeshCollider : public Behaviour<MeshCollider, Collider> {
public:
    std::shared_ptr<const Mesh> sharedMesh;  // null hits nothing

protected:
    bool Intersect(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
};

}  // namespace Engine
