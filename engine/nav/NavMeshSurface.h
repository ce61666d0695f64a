#pragma once
// Builds the navigation mesh of the scene's walkable ground and hands it to NavSystem.
//
// The ground is this object and its children: the meshes of their MeshRenderer and MeshCollider
// components (a mesh an object both draws and collides with counts once) and the boxes of their
// BoxColliders, except on objects that carry a NavMeshObstacle.
// Every active, enabled NavMeshObstacle of the loaded scenes is cut out. The mesh is static:
// obstacles moved later are not followed until BuildNavMesh runs again.
#include "engine/core/Component.h"
#include "engine/nav/NavMeshBuildSettings.h"

namespace Engine {

struct NavMeshBuildInput;

class NavMeshSurface : public Behaviour<NavMeshSurface> {
public:
    NavMeshBuildSettings settings;
    bool buildOnStart = true;  // build in OnStart, when every object of the scene has been created

    // False (logged) when the build fails; the previous mesh is then kept.
    bool BuildNavMesh();
    // The input BuildNavMesh would use now.
    NavMeshBuildInput CollectInput() const;

protected:
    void OnStart() override;
};

}  // namespace Engine
