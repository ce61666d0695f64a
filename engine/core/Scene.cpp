/*
 * Holds the scene's game objects in one owning list and derives their order from the transform
 * links. Adopt and Release move ownership in and out of that list and report a hierarchy change
 * each time; the queries hand out plain pointers that own nothing.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/HierarchyVersion.h"

namespace Engine {

void Scene::AddLoadStep(std::function<void()> step, float weight) {
    // A negative or NaN weight is stored as 0; the step is still queued.
    loadSteps.push_back({std::move(step), weight > 0 ? weight : 0});
}

Scene::~Scene() {
    // Children first is not needed: objects do not free each other, only the scene frees them.
    objects.clear();
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& o : objects)
        if (!o->transform().parent()) roots.push_back(o.get());
    return roots;
}

namespace {
void Walk(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (Transform* c : o->transform().children()) Walk(c->gameObject(), out);
}
}  // namespace

std::vector<GameObject*> Scene::HierarchyOrder() const {
    std::vector<GameObject*> out;
    out.reserve(objects.size());
    for (GameObject* root : GetRootGameObjects()) Walk(root, out);
    return out;
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
    object->ownerScene = this;
    objects.push_back(std::move(object));
    HierarchyVersion::Changed();
}

std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
    // An object this scene does not own gives null and changes nothing.
    auto it = std::find_if(objects.begin(), objects.end(), [&](const auto& p) { return p.get() == object; });
    if (it == objects.end()) return nullptr;
    // Ownership is moved out before the erase, which would otherwise destroy the object.
    auto owned = std::move(*it);
    objects.erase(it);
    owned->ownerScene = nullptr;
    HierarchyVersion::Changed();
    return owned;
}

}  // namespace Engine
