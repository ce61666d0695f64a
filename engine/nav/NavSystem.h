#pragma once
// The navigation of one runtime: the mesh agents walk on, and the agents, which it moves after
// every frame's updates and routine steps (frame step 6b) by that frame's game time.
#include <memory>

#include "engine/core/Runtime.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/LiveList.h"

namespace Engine {

class NavMeshAgent;

class NavSystem : public EngineSystem {
public:
    static NavSystem& Get() { return Runtime::Current().System<NavSystem>(); }

    // The mesh every agent walks on; null stops them. Setting a new mesh makes every agent find
    // its way again (and snap onto the new mesh).
    void SetNavMesh(std::shared_ptr<const NavMesh> mesh);
    const std::shared_ptr<const NavMesh>& navMesh() const { return current; }
    // Counts SetNavMesh calls, so agents notice a new mesh.
    int meshVersion() const { return version; }

    LiveList<NavMeshAgent> agents;

    void AfterUpdate() override;

private:
    std::shared_ptr<const NavMesh> current;
    int version = 0;
};

}  // namespace Engine
