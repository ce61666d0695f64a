#pragma once
// Plays an AnimatorController. The animator steps in frame step 6b (after every OnUpdate and
// routine step, before OnLateUpdate) by the frame's game time times `speed`, so a parameter set
// in OnUpdate is seen in the same frame and one set in OnLateUpdate in the next. Each layer starts
// in its default state when the animator first steps or is first asked about its state.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/core/Component.h"

namespace Engine {

class Animator : public Behaviour<Animator> {
public:
    std::shared_ptr<const AnimatorController> controller;
    float speed = 1;

    // Unknown parameter names are logged and ignored (Get returns 0).
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    // Jumps to a state of a layer at a normalised time; unknown names are logged and ignored.
    void Play(const std::string& state, int layer = 0, float normalizedTime = 0);
    // Layer 0 is the base layer; out-of-range layers give an empty info.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    int layerCount() const { return controller ? static_cast<int>(controller->layers.size()) : 0; }

    // Called by the animation system once per frame with game seconds.
    void Step(float seconds);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    struct LayerState {
        int state = -1;
        float time = 0;  // seconds in the state
    };
    // Binds the parameters and layers to `controller` when it changed.
    void Bind() const;
    float NormalizedTime(int layer) const;
    bool ConditionsHold(const AnimatorTransition& t) const;

    mutable std::shared_ptr<const AnimatorController> bound;
    mutable std::vector<int> values;  // parameter values, in the controller's order
    mutable std::vector<LayerState> layers;
};

}  // namespace Engine
