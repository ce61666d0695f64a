/*
 * Moves an object along a path over the current navigation mesh, one step per frame.
 * SetDestination stores the wish and plans at once if the agent stands on the current mesh;
 * otherwise `wantsPath` leaves the planning to Step. Step first puts the agent on the mesh,
 * replans if needed, then spends the frame's walking distance on the corners ahead and turns the
 * object. Comparing `meshVersion` with NavSystem's shows that the mesh was replaced and the old
 * path no longer holds.
 */
#include "engine/nav/NavMeshAgent.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/nav/NavSystem.h"

namespace Engine {

namespace {
constexpr float kSameTarget = 1e-3f;  // metres
}

// The system is handed a bare pointer to this agent, so OnDestroy must take it out again.
void NavMeshAgent::OnCreate() { NavSystem::Get().agents.Add(this); }
void NavMeshAgent::OnDestroy() { NavSystem::Get().agents.Remove(this); }

bool NavMeshAgent::SetDestination(Vector3 wanted) {
    target = wanted;
    // Repeating a destination each frame costs no search. The distance is measured from the
    // planned point, not the last wish, so small moves add up: two of 0.6 mm the same way make 1.2
    // mm and replan.
    if (hasPath() && Vector3::Distance(wanted, plannedFor) <= kSameTarget) return true;
    return Plan();
}

bool NavMeshAgent::Plan() {
    NavSystem& sys = NavSystem::Get();
    path.corners.clear();
    nextCorner = 0;
    if (!sys.navMesh() || !onMesh || meshVersion != sys.meshVersion()) {
        // Planned at the next step, once the agent stands on the current mesh.
        wantsPath = true;
        path.status = NavMeshPathStatus::PathInvalid;
        return false;
    }
    plannedFor = target;
    bool found = sys.navMesh()->CalculatePath(transform().position(), target, path);
    // A partial path counts as found and is not searched again; a failed search is repeated at
    // each step.
    wantsPath = !found;
    // Corner 0 is where the agent already stands. A path of one corner starts used up, and the
    // next moving step clears it.
    nextCorner = path.corners.size() > 1 ? 1 : path.corners.size();
    return found;
}

void NavMeshAgent::ResetPath() {
    path.corners.clear();
    path.status = NavMeshPathStatus::PathInvalid;
    nextCorner = 0;
    wantsPath = false;
}

bool NavMeshAgent::Warp(Vector3 position) {
    NavSystem& sys = NavSystem::Get();
    Vector3 onSurface;
    if (!sys.navMesh() || !sys.navMesh()->SamplePosition(position, onSurface)) return false;
    transform().SetPosition(onSurface);
    onMesh = true;
    // Taking over the version keeps the next Step from snapping again and lets SetDestination plan
    // right away.
    meshVersion = sys.meshVersion();
    ResetPath();
    lastVelocity = {};
    return true;
}

std::vector<Vector3> NavMeshAgent::RemainingCorners() const {
    std::vector<Vector3> out;
    if (!hasPath()) return out;
    out.push_back(transform().position());
    for (size_t i = nextCorner; i < path.corners.size(); ++i) out.push_back(path.corners[i]);
    return out;
}

float NavMeshAgent::remainingDistance() const {
    std::vector<Vector3> c = RemainingCorners();
    float d = 0;
    for (size_t i = 1; i < c.size(); ++i) d += Vector3::Distance(c[i - 1], c[i]);
    return d;
}

void NavMeshAgent::Step(float seconds) {
    NavSystem& sys = NavSystem::Get();
    // Cleared first, so a step that returns early reports no movement.
    lastVelocity = {};
    if (!sys.navMesh()) {
        onMesh = false;
        return;
    }
    Transform& t = transform();
    if (!onMesh || meshVersion != sys.meshVersion()) {
        Vector3 p;
        if (!sys.navMesh()->SamplePosition(t.position(), p)) {
            onMesh = false;
            return;
        }
        t.SetPosition(p);
        onMesh = true;
        // Must be read before the corners are cleared, or a walk in progress would be forgotten
        // when the mesh changes.
        bool hadWish = wantsPath || hasPath();
        meshVersion = sys.meshVersion();
        path.corners.clear();
        wantsPath = hadWish;
    }
    if (wantsPath) Plan();
    if (isStopped || !hasPath() || seconds <= 0) return;

    Vector3 start = t.position(), pos = start;
    // Never walks past the stopping distance: at 3.5 m/s a step of 0.1 s allows 0.35 m, but with
    // 2.2 m left and a stopping distance of 2 only 0.2 m is used.
    float budget = std::min(speed * seconds, std::max(0.0f, remainingDistance() - stoppingDistance));
    while (budget > 0 && nextCorner < path.corners.size()) {
        Vector3 corner = path.corners[nextCorner];
        float d = Vector3::Distance(pos, corner);
        // Distance left at a corner carries over to the next leg, so corners cost no speed. A
        // zero-length leg lands here too, which keeps the division below away from zero.
        if (d <= budget) {
            pos = corner;
            budget -= d;
            ++nextCorner;
        } else {
            pos = pos + (corner - pos) * (budget / d);
            budget = 0;
        }
    }
    t.SetPosition(pos);
    lastVelocity = (pos - start) / seconds;

    Vector3 flat{pos.x - start.x, 0, pos.z - start.z};
    if (updateRotation && flat.sqrMagnitude() > 1e-10f) {
        Quaternion want = Quaternion::LookRotation(flat);
        Quaternion now = t.rotation();
        float angle = Quaternion::Angle(now, want);
        float turn = angularSpeed * seconds;
        // Turns by a share of the angle: 120 degrees per second over 0.1 s allows 12, so a turn of
        // 48 is blended by 0.25.
        t.SetRotation(angle <= turn ? want : Quaternion::Slerp(now, want, turn / angle));
    }
    // Arrived: the path is used up.
    if (nextCorner >= path.corners.size() || remainingDistance() <= stoppingDistance + 1e-4f) {
        // The status stays, so pathStatus() still tells after arrival whether the path was
        // complete or partial.
        path.corners.clear();
        nextCorner = 0;
    }
}

}  // namespace Engine
