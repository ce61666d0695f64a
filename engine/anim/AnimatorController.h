#pragma once
// The state machine an Animator plays: integer parameters, and per layer the states (each with a
// length) and the transitions between them, driven by conditions on the parameters.
//
// Rules, per layer and frame (see Animator): the current state's time advances; then the layer's
// transitions are tried in list order, and the first whose conditions all hold (and, when it has
// an exit time, whose source state has reached it) is taken at once: the new state starts at
// normalised time 0. At most one transition is taken per layer and frame. A transition with an
// empty `from` leaves any state, except the one it leads to (unless canTransitionToSelf).
// Controllers are shared by every animator that plays them (std::shared_ptr<const ...>).
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

class Animator;

struct AnimatorCondition {
    enum class Mode { Equals, NotEqual, Greater, Less };
    std::string parameter;
    Mode mode = Mode::Equals;
    int threshold = 0;
};

struct AnimatorTransition {
    std::string from;  // a state name, or empty for any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of the source state
    bool canTransitionToSelf = false;  // only for transitions from any state

    // From any state to `to` as soon as the integer parameter `parameter` equals `value`, without
    // waiting for the current state's exit time: how the game's state parameters drive animators.
    static AnimatorTransition FromAnyWhenEquals(const std::string& parameter, int value, std::string to) {
        return {.from = "",
                .to = std::move(to),
                .conditions = {{parameter, AnimatorCondition::Mode::Equals, value}},
                .hasExitTime = false,
                .exitTime = 1,
                .canTransitionToSelf = false};
    }
};

// A call at a point of a state's cycle (normalised time 0 to 1), made during the animator's step
// each time the state's time passes it.
struct AnimationEvent {
    float time = 0;
    std::function<void(Animator&)> function;
};

struct AnimatorState {
    std::string name;
    float length = 1;  // seconds of one cycle at speed 1
    float speed = 1;
    bool loop = false;  // only affects events: a looping state raises them every cycle
    std::vector<AnimationEvent> events;
};

struct AnimatorLayer {
    std::string name = "Base Layer";
    std::vector<AnimatorState> states;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorParameter {
    std::string name;
    int defaultValue = 0;
};

struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameter> parameters;  // integer parameters
    std::vector<AnimatorLayer> layers;
};

}  // namespace Engine
