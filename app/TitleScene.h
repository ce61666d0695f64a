#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace Velbrook {

// Preloads the game scene and lets it replace the title no sooner than 7 s of real time after
// the title started (later if loading takes longer).
class TitleScene : public Engine::Behaviour<TitleScene> {
public:
    static constexpr double kHoldSeconds = 7.0;  // real time, whatever the time scale

protected:
    void OnStart() override;

private:
    Engine::Routine Hold();
};

}  // namespace Velbrook
