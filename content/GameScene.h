#pragma once
#include "engine/core/Runtime.h"

namespace Velbrook::Content {

// "game_01": the planet, the camp and everything the player plays with.
void BuildGameScene(Engine::Runtime& runtime, Engine::Scene& scene);

}  // namespace Velbrook::Content
