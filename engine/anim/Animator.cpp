/*
 * Advances each layer's current state by scaled time, raises the events passed on the way, and
 * then takes at most one transition. Parameter values, state indices and times belong to the
 * controller in bound, so Play, Step and the parameter calls run Bind first, which starts
 * everything anew when controller has been replaced. Time is kept in seconds and compared in
 * normalised form through NormalizedTime. Because events can call back into the animator, Step
 * checks after them that it still exists and is still bound to the same controller.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {

int FindState(const AnimatorLayer& layer, const std::string& name) {
    for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name) return static_cast<int>(i);
    return -1;
}

int FindParameter(const AnimatorController& c, const std::string& name) {
    for (size_t i = 0; i < c.parameters.size(); ++i)
        if (c.parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// How many times the points k + at (k = 0, 1, ... ; only k = 0 unless looping) lie in
// [before, after): a point at the very start of the step is raised, one at its end waits for the
// next step, so no point is raised twice.
int Crossings(float at, float before, float after, bool loop) {
    if (!loop) return before <= at && at < after ? 1 : 0;
    // Looping with at 0.25, before 0.9 and after 2.3: first is ceil(0.65) = 1 and last is
    // ceil(2.05) = 3, so two points, 1.25 and 2.25, are counted. The clamp to 0 leaves out
    // negative k.
    float first = std::max(0.0f, std::ceil(before - at));
    float last = std::ceil(after - at);
    return last > first ? static_cast<int>(last - first) : 0;
}

}  // namespace

void Animator::OnCreate() { AnimSystem::Get().animators.Add(this); }
void Animator::OnDestroy() { AnimSystem::Get().animators.Remove(this); }

void Animator::Bind() const {
    if (bound == controller) return;
    bound = controller;
    values.clear();
    layers.clear();
    if (!bound) return;
    for (const auto& p : bound->parameters) values.push_back(p.defaultValue);
    for (const auto& l : bound->layers) {
        LayerState s;
        // A default name that matches no state gives -1, raised to 0 for the first state; -1
        // remains only for a layer without states.
        s.state = l.states.empty() ? -1 : std::max(0, FindState(l, l.defaultState));
        layers.push_back(s);
    }
}

void Animator::SetInteger(const std::string& name, int value) {
    // Binding has to precede the write: a later Bind to a new controller would put the default
    // back over the value.
    Bind();
    int i = bound ? FindParameter(*bound, name) : -1;
    if (i < 0) {
        Log::Warning("Animator on " + gameObject()->name + ": no parameter \"" + name + "\"");
        return;
    }
    values[static_cast<size_t>(i)] = value;
}

int Animator::GetInteger(const std::string& name) const {
    Bind();
    int i = bound ? FindParameter(*bound, name) : -1;
    if (i < 0) {
        Log::Warning("Animator on " + gameObject()->name + ": no parameter \"" + name + "\"");
        return 0;
    }
    return values[static_cast<size_t>(i)];
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    Bind();
    if (!bound || layer < 0 || layer >= static_cast<int>(layers.size())) {
        Log::Warning("Animator on " + gameObject()->name + ": no layer " + std::to_string(layer));
        return;
    }
    const AnimatorLayer& l = bound->layers[static_cast<size_t>(layer)];
    int s = FindState(l, state);
    if (s < 0) {
        Log::Warning("Animator on " + gameObject()->name + ": no state \"" + state + "\"");
        return;
    }
    // Stored as seconds: 0.25 into a state of length 2 becomes 0.5. NormalizedTime divides by the
    // same floored length, so even a zero length converts back.
    layers[static_cast<size_t>(layer)] = {s, normalizedTime * std::max(l.states[static_cast<size_t>(s)].length, 1e-4f)};
}

// Callers must have bound a controller and checked the layer's range.
float Animator::NormalizedTime(int layer) const {
    const LayerState& ls = layers[static_cast<size_t>(layer)];
    if (ls.state < 0) return 0;
    const AnimatorState& st = bound->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(ls.state)];
    return ls.time / std::max(st.length, 1e-4f);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    Bind();
    AnimatorStateInfo info;
    if (!bound || layer < 0 || layer >= static_cast<int>(layers.size())) return info;
    const LayerState& ls = layers[static_cast<size_t>(layer)];
    if (ls.state < 0) return info;
    const AnimatorState& st = bound->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(ls.state)];
    info.name = st.name;
    info.normalizedTime = NormalizedTime(layer);
    info.length = st.length;
    info.speed = st.speed;
    info.loop = st.loop;
    return info;
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    // A parameter the controller lacks counts as 0, and a transition without conditions holds at
    // once.
    for (const auto& c : t.conditions) {
        int i = FindParameter(*bound, c.parameter);
        int v = i < 0 ? 0 : values[static_cast<size_t>(i)];
        bool ok = false;
        switch (c.mode) {
            case AnimatorCondition::Mode::Equals: ok = v == c.threshold; break;
            case AnimatorCondition::Mode::NotEqual: ok = v != c.threshold; break;
            case AnimatorCondition::Mode::Greater: ok = v > c.threshold; break;
            case AnimatorCondition::Mode::Less: ok = v < c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::Step(float seconds) {
    Bind();
    // Held for the step: an event may replace `controller`.
    std::shared_ptr<const AnimatorController> ctrl = bound;
    if (!ctrl) return;
    float dt = seconds * speed;
    // Lets the loop notice that an event destroyed this animator, before any member is touched
    // again.
    Handle<Animator> self(this);
    for (size_t i = 0; i < ctrl->layers.size() && i < layers.size(); ++i) {
        if (bound != ctrl) return;  // rebound by an event; the new controller starts next step
        const AnimatorLayer& layer = ctrl->layers[i];
        if (layers[i].state < 0) continue;
        const AnimatorState& st = layer.states[static_cast<size_t>(layers[i].state)];
        float before = NormalizedTime(static_cast<int>(i));
        layers[i].time += dt * st.speed;
        float after = NormalizedTime(static_cast<int>(i));
        for (const auto& e : st.events) {
            if (!e.function) continue;
            for (int n = Crossings(e.time, before, after, st.loop); n > 0; --n) {
                e.function(*this);
                if (!self || IsDestroying()) return;
            }
        }
        // ConditionsHold reads bound and values, which must belong to the same controller as this
        // layer's transitions.
        if (bound != ctrl) return;
        for (const auto& t : layer.transitions) {
            if (!t.from.empty() && t.from != st.name) continue;
            // Without this, a parameter that keeps its value would restart the state at 0 on every
            // step.
            if (t.from.empty() && t.to == st.name && !t.canTransitionToSelf) continue;
            if (t.hasExitTime && NormalizedTime(static_cast<int>(i)) < t.exitTime) continue;
            if (!ConditionsHold(t)) continue;
            int target = FindState(layer, t.to);
            if (target < 0) continue;
            // Time run past the exit point is dropped, not carried into the new state.
            layers[i] = {target, 0};
            break;
        }
    }
}

}  // namespace Engine
