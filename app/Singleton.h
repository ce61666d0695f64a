#pragma once
// The globally reachable instance of a manager component: `GameManager::Instance()`.
//
// The instance is found on demand, never registered: the first call (and the first after the
// cached object was destroyed, e.g. with its scene) searches the loaded scenes for any one T.
// A live cached instance is returned without a search.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace Velbrook {

template <class T>
class Singleton : public Engine::Behaviour<T> {
public:
    // Null (with an error logged) when no live T is in the loaded scenes.
    static T* Instance() {
        if (!instance) {
            instance = Engine::Runtime::Current().template FindObjectOfType<T>();
            if (!instance) {
                Engine::Log::Error("An instance of " + Engine::DemangledName(typeid(T)) +
                                   " is needed in the scene, but there is none.");
                return nullptr;
            }
        }
        return instance.Get();
    }

private:
    static inline Engine::Handle<T> instance;
};

}  // namespace Velbrook
