#pragma once
// The colliders of one runtime.
#include "engine/core/Runtime.h"
#include "engine/render/LiveList.h"

namespace Engine {

class Collider;

class PhysicsWorld : public EngineSystem {
public:
    static PhysicsWorld& Get() { return Runtime::Current().System<PhysicsWorld>(); }
    LiveList<Collider> colliders;  // created colliders, in creation order
};

}  // namespace Engine
