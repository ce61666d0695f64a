/*
 * Tests whether a hit still has both its object and its raycaster, and describes it as text for
 * logs.
 */
#include "engine/ui/RaycastResult.h"

#include <sstream>

#include "engine/ui/BaseRaycaster.h"

namespace Engine {

bool RaycastResult::isValid() const { return gameObject && module; }

std::string RaycastResult::ToString() const {
    // Both handles are dereferenced below, so an incomplete result gives an empty string.
    if (!isValid()) return "";
    std::ostringstream s;
    s << "Name: " << gameObject->name << "\nmodule: " << module->gameObject()->name << " (" << module->TypeName()
      << ")\ndistance: " << distance << "\ndepth: " << depth << "\nsortingOrder: " << sortingOrder
      << "\nworldPosition: (" << worldPosition.x << ", " << worldPosition.y << ", " << worldPosition.z << ")";
    return s.str();
}

}  // namespace Engine
