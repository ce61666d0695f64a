#include "field/ModelTarget.h"

namespace Velbrook {

void ModelTarget::SetModel(Engine::GameObject* obj) {
    target = obj;
    if (effect) effect->SetActive(obj != nullptr);
}

void ModelTarget::OnUpdate() {
    if (!target || !effect) return;
    Engine::Vector3 p = target->transform().position();
    effect->transform().SetPosition({p.x, 0.2f, p.z});
}

}  // namespace Velbrook
