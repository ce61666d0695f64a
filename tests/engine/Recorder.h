#pragma once
// A component that writes each lifecycle call it receives into a shared list, so tests can
// assert on the exact order across objects.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace EngineTests {

using Calls = std::shared_ptr<std::vector<std::string>>;

class Recorder : public Engine::Behaviour<Recorder> {
public:
    Calls calls;
    std::string label;
    void Record(const std::string& what) {
        if (calls) calls->push_back(label + "." + what);
    }

protected:
    void OnCreate() override { Record("create"); }
    void OnStart() override { Record("start"); }
    void OnUpdate() override { Record("update"); }
    void OnLateUpdate() override { Record("late"); }
    void OnPause(bool p) override { Record(p ? "pause" : "resume"); }
    void OnDestroy() override { Record("destroy"); }
};

inline Recorder* AddRecorder(Engine::GameObject* o, const Calls& calls, const std::string& label) {
    auto* r = o->AddComponent<Recorder>();
    r->calls = calls;
    r->label = label;
    return r;
}

}  // namespace EngineTests
