/*
 * Holds the current mesh with a version that rises on each SetNavMesh, and steps the active agents
 * once per AfterUpdate.
 */
#include "engine/nav/NavSystem.h"

#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"

namespace Engine {

void NavSystem::SetNavMesh(std::shared_ptr<const NavMesh> mesh) {
    current = std::move(mesh);
    ++version;
}

void NavSystem::AfterUpdate() {
    float dt = static_cast<float>(Time::deltaTime);
    for (NavMeshAgent* a : agents.Items())
        if (!a->IsDestroying() && a->isActiveAndEnabled()) a->Step(dt);
}

}  // namespace Engine
