/*
 * Turns a pointer position into hits on one canvas's graphics. Each Graphic judges the point
 * itself; this code filters by canvas and appends to results without clearing or sorting them.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Engine {

int GraphicRaycaster::sortOrderPriority() const {
    Canvas* c = Canvas::Of(*gameObject());
    return c ? c->sortingOrder : 0;
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    Canvas* own = Canvas::Of(*gameObject());
    int order = own ? own->sortingOrder : 0;
    // Hierarchy order is draw order: the index is the depth.
    std::vector<Graphic*> graphics = gameObject()->GetComponentsInChildren<Graphic>();
    // Skipped graphics still use up an index, so depths may have gaps but keep their order.
    for (size_t i = 0; i < graphics.size(); ++i) {
        Graphic* g = graphics[i];
        if (g->canvas() != own || !g->Raycast(eventData.position)) continue;
        RaycastResult r;
        r.gameObject = g->gameObject();
        r.depth = static_cast<int>(i);
        r.sortingOrder = order;
        r.screenPosition = eventData.position;
        results.push_back(r);
    }
}

}  // namespace Engine
