#include "field/ItemArea.h"

#include "engine/core/Runtime.h"
#include "engine/physics/SphereCollider.h"
#include "field/ItemSprite.h"

namespace Velbrook {

void ItemArea::OnStart() {
    auto* sphere = GetComponent<Engine::SphereCollider>();
    if (!sphere) return;
    // The area's sphere only marks its extent: it must not catch taps.
    sphere->enabled = false;
    const Engine::Vector3 centre = transform().position();
    for (ItemSprite* item : Engine::Runtime::Current().FindObjectsOfType<ItemSprite>(true))
        if (Engine::Vector3::Distance(item->transform().position(), centre) < sphere->radius)
            item->SetAreaData(gameObject(), priority, dropList, popTime);
}

}  // namespace Velbrook
