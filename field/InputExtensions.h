#pragma once
// Attaching the touch layer to UI elements on demand.
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBehaviour.h"
#include "field/TouchEventSender.h"

namespace Velbrook::Input {

struct InputExtensions {
    // The TouchEventSender of the widget's object, added first if the object has none; null when
    // the widget or its object is missing. Later calls on the same object return the same sender.
    static TouchEventSender* OnTouchEvent(Engine::UIBehaviour* widget);
    // The same, for the object of a layout rectangle.
    static TouchEventSender* OnTouchEvent(Engine::RectTransform* rect);

    // The object's component of type T, added when it has none; null for a missing object.
    template <class T>
    static T* GetOrAddComponent(Engine::GameObject* object) {
        if (!object) return nullptr;
        if (T* existing = object->GetComponent<T>()) return existing;
        return object->AddComponent<T>();
    }
};

}  // namespace Velbrook::Input
