#pragma once
// The name label over the character's head: at the screen point 1.5 m above the character, with
// the player's name.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Velbrook {

class PlayerName : public Engine::Behaviour<PlayerName> {
public:
    Engine::Handle<Engine::GameObject> character;
    static constexpr float kAboveHead = 1.5f;  // metres

protected:
    void OnUpdate() override;
};

}  // namespace Velbrook
