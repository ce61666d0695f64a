#pragma once
// The highlight under the building or decoration being edited: a marker kept on the ground
// (height 0.2) under the target, following it while it is dragged, and the target itself drawn
// with a soft pulse of light (Engine::RenderWorld::highlighted).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Velbrook {

class ModelTarget : public Engine::Behaviour<ModelTarget> {
public:
    Engine::Handle<Engine::GameObject> target;
    Engine::Handle<Engine::GameObject> effect;  // the marker; set in the scene

    void SetModel(Engine::GameObject* obj);

protected:
    void OnUpdate() override;
};

}  // namespace Velbrook
