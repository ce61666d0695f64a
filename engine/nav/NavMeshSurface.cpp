/*
 * Gathers triangles from an object tree and the scene's obstacles into one NavMeshBuildInput,
 * builds a NavMesh from it and publishes the result through NavSystem. CollectGround fills in the
 * ground recursively, CollectInput adds the obstacles after it, and BuildNavMesh uses that input
 * at once. NavSystem is touched only after a successful build.
 */
#include "engine/nav/NavMeshSurface.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuildInput.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"

namespace Engine {

namespace {

// An inactive or dying object ends the walk for its whole subtree. One with a NavMeshObstacle
// loses only its own shapes: its children are still visited.
void CollectGround(const GameObject& o, NavMeshBuildInput& input) {
    if (!o.activeInHierarchy() || o.IsDestroying()) return;
    if (!o.GetComponent<NavMeshObstacle>()) {
        const Transform& t = o.transform();
        // Ground usually draws and collides with one mesh: it is added once. Each copy of a
        // triangle is voxelised again, which for a field's ground is a large part of the build.
        std::vector<const Mesh*> added;
        // Meshes are compared by address, and the list belongs to one object, so a mesh shared by
        // two objects is added once under each transform.
        auto add = [&](const std::shared_ptr<const Mesh>& mesh) {
            if (std::find(added.begin(), added.end(), mesh.get()) != added.end()) return;
            added.push_back(mesh.get());
            input.AddMesh(*mesh, t);
        };
        for (MeshRenderer* r : o.GetComponents<MeshRenderer>())
            if (r->enabled && r->mesh) add(r->mesh);
        for (MeshCollider* c : o.GetComponents<MeshCollider>())
            if (c->enabled && c->sharedMesh) add(c->sharedMesh);
        for (BoxCollider* b : o.GetComponents<BoxCollider>()) {
            if (!b->enabled) continue;
            auto box = Mesh::Box(b->size);
            std::vector<Vector3> world;
            // The centre is added before the transform, so the offset turns and scales with the
            // object.
            for (Vector3 v : box->vertices) world.push_back(t.TransformPoint(b->center + v));
            input.AddTriangles(world, box->triangles);
        }
    }
    for (Transform* child : o.transform().children()) CollectGround(*child->gameObject(), input);
}

}  // namespace

NavMeshBuildInput NavMeshSurface::CollectInput() const {
    NavMeshBuildInput input;
    CollectGround(*gameObject(), input);
    for (NavMeshObstacle* obstacle : Runtime::Current().FindObjectsOfType<NavMeshObstacle>())
        if (obstacle->enabled) obstacle->AddTo(input);
    return input;
}

bool NavMeshSurface::BuildNavMesh() {
    auto built = NavMesh::Build(CollectInput(), settings);
    if (!built) {
        Log::Error("NavMeshSurface on " + gameObject()->name + ": " + built.error());
        return false;
    }
    NavSystem::Get().SetNavMesh(std::move(built.value()));
    return true;
}

void NavMeshSurface::OnStart() {
    if (buildOnStart) BuildNavMesh();
}

}  // namespace Engine
