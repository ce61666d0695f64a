#pragma once
// Walks its object over the runtime's navigation mesh (NavSystem) to a destination, at `speed`
// from the first frame (no acceleration), turning to face its way. It moves in frame step 6b
// (after OnUpdate and routine steps, before OnLateUpdate) by Time::deltaTime, so a destination
// set during a frame's updates or late updates takes effect in that frame or the next.
//
// The agent owns its object's position while it has a mesh: on its first step on a mesh it snaps
// the object onto the mesh, and from then on it places the object on the mesh itself. Use Warp,
// not the transform, to move it elsewhere.
#include <vector>

#include "engine/core/Component.h"
#include "engine/nav/NavMeshPath.h"

namespace Engine {

class NavMeshAgent : public Behaviour<NavMeshAgent> {
public:
    float speed = 3.5f;           // metres per second of game time
    float angularSpeed = 120;     // degrees per second; turning about the world's up axis
    float stoppingDistance = 0;   // metres of walk left at which the agent stops
    bool updateRotation = true;   // turn the object to face its way
    bool isStopped = false;       // holds the agent where it is; its path is kept

    // Finds the way from the current position; re-planned at the next step when the destination
    // moved by more than a millimetre. False when there is no mesh yet or no way (the wish is
    // kept and tried again at the next step; `pathStatus()` tells).
    bool SetDestination(Vector3 target);
    Vector3 destination() const { return target; }
    void ResetPath();
    // Puts the agent at the mesh point nearest to `position`; false (and nothing moves) when that
    // is off the mesh or there is no mesh. The path is dropped.
    bool Warp(Vector3 position);

    bool hasPath() const { return !path.corners.empty(); }
    NavMeshPathStatus pathStatus() const { return path.status; }
    // The corners still ahead, the agent's own position first.
    std::vector<Vector3> RemainingCorners() const;
    // Walk left along the path, metres; 0 without a path.
    float remainingDistance() const;
    Vector3 velocity() const { return lastVelocity; }  // metres per second, last step
    bool isOnNavMesh() const { return onMesh; }

    // Called by NavSystem once per frame.
    void Step(float seconds);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    bool Plan();
    Vector3 target;
    bool wantsPath = false;
    Vector3 plannedFor;
    NavMeshPath path;
    size_t nextCorner = 0;
    bool onMesh = false;
    int meshVersion = -1;
    Vector3 lastVelocity;
};

}  // namespace Engine
