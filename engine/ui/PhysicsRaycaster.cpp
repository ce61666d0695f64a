/*
 * Turns a pointer position into a camera ray and appends a result for every collider it meets,
 * leaving entries already in the list alone.
 */
#include "engine/ui/PhysicsRaycaster.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace Engine {

Camera* PhysicsRaycaster::eventCamera() const { return GetComponent<Camera>(); }

void PhysicsRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    Camera* cam = eventCamera();
    // A position outside the camera's pixel rectangle adds nothing.
    if (!cam || !cam->isActiveAndEnabled() || !cam->pixelRect().Contains(eventData.position)) return;
    Ray ray = cam->ScreenPointToRay(eventData.position);
    // The near distance is subtracted because the reach counts from the near plane.
    for (const RaycastHit& h : Physics::RaycastAll(ray, cam->farClipPlane - cam->nearClipPlane, eventMask)) {
        RaycastResult r;
        r.gameObject = h.gameObject();
        r.distance = h.distance;
        r.worldPosition = h.point;
        r.screenPosition = eventData.position;
        results.push_back(r);
    }
}

}  // namespace Engine
