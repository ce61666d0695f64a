#pragma once
// Named one-shot visual effects at world positions ("catch_effect", "grow_effect"). Each play
// is its own copy of the effect's template, removed after its time in real seconds.
#include <string>
#include <vector>

#include "app/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Velbrook {

class EffectManager : public Singleton<EffectManager> {
public:
    std::vector<Engine::Handle<Engine::GameObject>> LoadObj;  // templates, named by effect; set in the scene
    Engine::Handle<Engine::GameObject> parent;                // where copies go; set in the scene

    // An unknown name plays nothing. `time` in real seconds; `world` keeps the template's world
    // placement (else its local placement is taken relative to `parent`).
    void PlayEffect(const std::string& effectName, Engine::Vector3 pos, float time, bool world);

protected:
    void OnCreate() override;

private:
    Engine::Routine WaitPlay(Engine::Handle<Engine::GameObject> copy, float time);
};

}  // namespace Velbrook
