#pragma once
// The frame rate, for development: whole frames per second of the last frame.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"

namespace Velbrook {

class DebugWindow : public Engine::Behaviour<DebugWindow> {
public:
    Engine::Handle<Engine::Text> fps;

protected:
    void OnUpdate() override {
        if (!fps || Engine::Time::deltaTime <= 0) return;
        fps->text = std::to_string(static_cast<long long>(1.0 / Engine::Time::deltaTime));
    }
};

}  // namespace Velbrook
