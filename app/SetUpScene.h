#pragma once
#include "engine/core/Component.h"

namespace Velbrook {

// The start-up scene's one job: open the title scene.
class SetUpScene : public Engine::Behaviour<SetUpScene> {
protected:
    void OnStart() override;
};

}  // namespace Velbrook
