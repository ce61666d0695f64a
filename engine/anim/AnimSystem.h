#pragma once
// Steps the animators and particle systems of one runtime in frame step 6b.
#include "engine/core/Runtime.h"
#include "engine/render/LiveList.h"

namespace Engine {

class Animator;
class ParticleSystem;

class AnimSystem : public EngineSystem {
public:
    static AnimSystem& Get() { return Runtime::Current().System<AnimSystem>(); }
    LiveList<Animator> animators;
    LiveList<ParticleSystem> particleSystems;
    void AfterUpdate() override;
};

}  // namespace Engine
