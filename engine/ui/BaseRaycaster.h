#pragma once
// Finds what lies under a screen point for the UI event system. Results of all raycasters are
// ordered by the event system (see EventSystem::RaycastAll) using the priorities below.
#include <climits>
#include <vector>

#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"
#include "engine/ui/UIBehaviour.h"

namespace Engine {

class Camera;

class BaseRaycaster : public UIBehaviour {
public:
    // Appends this raycaster's hits; `module` and the order fields are filled by the caller.
    virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
    // The camera whose view this raycaster casts through; null for screen-space widgets.
    virtual Camera* eventCamera() const { return nullptr; }
    // Higher first.
    virtual int sortOrderPriority() const { return INT_MIN; }
    virtual int renderOrderPriority() const { return INT_MIN; }

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace Engine
