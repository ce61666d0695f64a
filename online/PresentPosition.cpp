/*
 * Switches the marker's direct children together, leaving the marker's own active state alone.
 */
#include "online/PresentPosition.h"

#include "engine/core/GameObject.h"

namespace Velbrook {

void PresentPosition::ShowLook(bool shown) {
    for (Engine::Transform* child : transform().children()) child->gameObject()->SetActive(shown);
}

}  // namespace Velbrook
