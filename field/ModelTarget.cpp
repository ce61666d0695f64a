#include "field/ModelTarget.h"

#include "engine/render/RenderWorld.h"

namespace Velbrook {

void ModelTarget::SetModel(Engine::GameObject* obj) {
    target = obj;
    if (effect) effect->SetActive(obj != nullptr);
    // The object itself pulses too, as the renderer draws the highlighted one.
    Engine::RenderWorld::Get().highlighted = obj;
}

void ModelTarget::OnUpdate() {
    if (!target || !effect) return;
    Engine::Vector3 p = target->transform().position();
    effect->transform().SetPosition({p.x, 0.2f, p.z});
}

}  // namespace Velbrook
