#pragma once
// Put on the Canvas object: hits the canvas's Graphics that are ray-cast targets and contain the
// point (nested canvases need their own raycaster). Hits report their draw order as depth.
#include "engine/core/Component.h"
#include "engine/ui/BaseRaycaster.h"

namespace Engine {

class GraphicRaycaster : public Behaviour<GraphicRaycaster, BaseRaycaster> {
public:
    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
    // The canvas's sortingOrder, so higher canvases come first, and any canvas before the 3D
    // world.
    int sortOrderPriority() const override;
    int renderOrderPriority() const override { return sortOrderPriority(); }
};

}  // namespace Engine
