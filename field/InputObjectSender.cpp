/*
 * Turns the first touch into calls on world objects. Each handled phase picks afresh through
 * HitObject, which rejects points covered by UI, casts a ray into the scene and, at the start of a
 * touch, also plays the effect and collects items. No target is remembered between phases, so a
 * drag or release goes to whatever lies under the finger at that moment.
 */
#include "field/InputObjectSender.h"

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "field/EffectManager.h"
#include "field/ItemSprite.h"
#include "game/GameManager.h"

namespace Velbrook {

void InputObjectSender::OnUpdate() {
    if (Engine::Input::touchCount() == 0) return;
    const Engine::Touch touch = Engine::Input::GetTouch(0);
    const Engine::Vector3 pointer = Engine::Input::mousePosition();
    const Engine::Vector2 pos{pointer.x, pointer.y};
    switch (touch.phase) {
        case Engine::TouchPhase::Began:
            if (ITouchedObject* o = HitObject(touch.position, true)) o->TouchDown(pos);
            break;
        case Engine::TouchPhase::Moved:
            if (ITouchedObject* o = HitObject(touch.position, false)) o->TouchDrag(pos);
            break;
        case Engine::TouchPhase::Ended:
            if (ITouchedObject* o = HitObject(touch.position, false)) o->TouchUp(pos);
            break;
        case Engine::TouchPhase::Stationary:
        case Engine::TouchPhase::Canceled:
            break;
    }
}

ITouchedObject* InputObjectSender::HitObject(Engine::Vector2 point, bool down) {
    Engine::Camera* cam = Engine::Camera::main();
    if (!cam) return nullptr;
    Engine::Ray ray = cam->ScreenPointToRay(point);
    // This comes before the effect and the item taking, so pressing a widget triggers neither.
    if (IsUIHit({point.x, point.y, 0})) return nullptr;
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(ray, hit, Engine::Physics::Infinity, Engine::Physics::DefaultRaycastLayers))
        return nullptr;
    // Done before the tag test below, since plain ground must also show the effect and give up its
    // items.
    if (down) {
        if (EffectManager* effects = EffectManager::Instance()) effects->PlayEffect("catch_effect", hit.point, 2, true);
        if (GameManager* gm = GameManager::Instance()) {
            // A copy: taking a one-time item destroys it, and field objects may add drops.
            std::vector<Engine::Handle<ItemSprite>> items = gm->ItemList;
            for (auto& item : items)
                if (item) item->CheckGetArea(hit.point);
        }
    }
    Engine::GameObject* object = hit.gameObject();
    if (!object || object->tag != "Item") return nullptr;
    // The touch interface is not itself a component type, so each component is cast to it; the
    // first match in component order gets the touch.
    for (const auto& c : object->Components())
        if (auto* touched = dynamic_cast<ITouchedObject*>(c.get())) return touched;
    return nullptr;
}

bool InputObjectSender::IsUIHit(Engine::Vector3 screenPos) {
    Engine::EventSystem* events = Engine::EventSystem::current();
    // Without an event system no UI can block the touch.
    if (!events) return false;
    Engine::PointerEventData data;
    data.position = {screenPos.x, screenPos.y};
    data.pressPosition = data.position;
    std::vector<Engine::RaycastResult> results;
    events->RaycastAll(data, results);
    for (const auto& r : results) {
        Engine::BaseRaycaster* module = r.module.Get();
        // Hits reported by a raycaster on the main camera's object do not count as UI; the search
        // goes on, since a real widget may follow in the results.
        if (module && module->gameObject()->name.find("Main Camera") != std::string::npos) continue;
        if (r.ToString().find("Screen") != std::string::npos) continue;
        return true;
    }
    return false;
}

}  // namespace Velbrook
