/*
 * Carries out changes to an object: attaching components, switching it on or off, and following a
 * new parent into another scene. Activating, attaching and changing scene end in
 * Runtime::CreateComponentsOf, but only if a runtime exists, so objects can be built without one.
 * HierarchyVersion moves after a change, so that kept look-ups search again.
 */
#include "engine/core/GameObject.h"

#include "engine/core/HierarchyVersion.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace Engine {

GameObject::GameObject(std::string n) : name(std::move(n)) { HierarchyVersion::Changed(); }
GameObject::~GameObject() {
    // Cleared by hand so that the components are already gone when the count moves.
    components.clear();
    HierarchyVersion::Changed();
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transformData; t; t = t->parent())
        if (!t->gameObject()->active) return false;
    return true;
}

void GameObject::SetActive(bool value) {
    if (active == value) return;
    active = value;
    HierarchyVersion::Changed();
    if (!Runtime::HasCurrent()) return;
    Runtime& rt = Runtime::Current();
    if (value) {
        rt.CreateComponentsOf(this);
    } else {
        // Routines end when their object stops being active, here and below.
        std::vector<const GameObject*> stack{this};
        while (!stack.empty()) {
            const GameObject* o = stack.back();
            stack.pop_back();
            rt.StopRoutines(o);
            for (Transform* c : o->transformData.children()) stack.push_back(c->gameObject());
        }
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    // The owner must be set before CreateComponentsOf, since an OnCreate may ask for its object,
    // as AudioSource's does through Play.
    component->owner = this;
    components.push_back(std::move(component));
    HierarchyVersion::Changed();
    if (Runtime::HasCurrent()) Runtime::Current().CreateComponentsOf(this);
}

void GameObject::OnParentChanged() {
    Transform* p = transformData.parent();
    if (!p) return;
    Scene* target = p->gameObject()->ownerScene;
    if (!target || target == ownerScene) return;
    // The subtree moves into the parent's scene, which then owns it.
    std::vector<GameObject*> subtree{this};
    // The list grows while it is walked, hence the index rather than an iterator. It ends with
    // parents ahead of their children.
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Transform* c : subtree[i]->transformData.children()) subtree.push_back(c->gameObject());
    for (GameObject* o : subtree) {
        if (!o->ownerScene) continue;
        auto owned = o->ownerScene->Release(o);
        if (owned) target->Adopt(std::move(owned));
    }
    if (Runtime::HasCurrent()) Runtime::Current().CreateComponentsOf(this);
}

}  // namespace Engine
