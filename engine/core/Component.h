#pragma once
// Components: the behaviour attached to game objects.
//
// Lifecycle, in this order for each component (the runtime calls them; never call them yourself):
//   OnCreate      once, when the component first belongs to an object that is active in a loaded
//                 scene: when it is added, when its scene is activated (all objects of the scene
//                 in hierarchy order, parents before children, components in the order added),
//                 or when an inactive object is activated.
//   OnStart       once, before the component's first OnUpdate, at the start of a frame; by then
//                 every OnCreate of its scene has run.
//   OnUpdate      every frame, while the object is active in the hierarchy and `enabled`.
//   (routine steps of the frame)
//   OnLateUpdate  every frame after every OnUpdate and routine step of that frame.
//   OnPause       with true when the application is paused, false when it resumes (created
//                 components of active objects).
//   OnDestroy     once, at the end of the frame in which it or its object was destroyed, if it
//                 had been created.
// Inactive objects get no OnStart/OnUpdate/OnLateUpdate/OnPause calls.
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return owner; }
    Transform& transform() const;
    bool enabled = true;
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Runs the routine at once up to its first wait; the frame loop resumes it from then on.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // A deep copy for Instantiate; Behaviour<T> provides it.
    virtual std::unique_ptr<Component> Clone() const = 0;
    // The class name as written in the code, for logs.
    virtual std::string TypeName() const;

protected:
    Component(const Component& other) : Object(other), enabled(other.enabled) {}
    Component& operator=(const Component&) = delete;

    virtual void OnCreate() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Runtime;
    GameObject* owner = nullptr;
    bool created = false;
    bool started = false;
};

// The usual base of a component class: `class Lamp : public Engine::Behaviour<Lamp> { ... };`.
// Copies through the class's copy constructor, so members copy as they would by value and
// Handle members inside a copied template point to the copies of the template's own objects.
template <class Derived, class Base = Component>
class Behaviour : public Base {
public:
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

std::string DemangledName(const std::type_info& type);

}  // namespace Engine

// Component::GetComponent needs the whole GameObject; it is defined there.
#include "engine/core/GameObject.h"
