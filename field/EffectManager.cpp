/*
 * Looks a template up by name, copies it and starts a routine that shows the copy, waits and
 * destroys it. The templates themselves are switched off at creation.
 */
#include "field/EffectManager.h"

#include "engine/core/Runtime.h"

namespace Velbrook {

void EffectManager::OnCreate() {
    for (auto& t : LoadObj)
        if (t) t->SetActive(false);
}

void EffectManager::PlayEffect(const std::string& effectName, Engine::Vector3 pos, float time, bool world) {
    Engine::GameObject* templ = nullptr;
    for (auto& t : LoadObj)
        if (t && t->name == effectName) {
            templ = t.Get();
            break;
        }
    if (!templ) return;
    Engine::Runtime& rt = Engine::Runtime::Current();
    Engine::Transform* into = parent ? &parent->transform() : nullptr;
    Engine::GameObject* copy = rt.Instantiate(*templ, into, world);
    // Set after the copy is made, so pos overrides the position that either value of world gives.
    copy->transform().SetPosition(pos);
    StartRoutine(WaitPlay(copy, time));
}

Engine::Routine EffectManager::WaitPlay(Engine::Handle<Engine::GameObject> copy, float time) {
    if (copy) copy->SetActive(true);
    co_await Engine::Wait::RealSeconds(time);
    // The copy may already have been destroyed during the wait, which leaves the handle empty.
    if (copy) Engine::Runtime::Current().Destroy(copy.Get());
}

}  // namespace Velbrook
