#pragma once
// The look of the round world of "game_01" around its play field: the planet (its ground, its
// patches under the spawn areas, the sky and the clouds), the light's pastel fill, and a soft
// shadow under everything that stands on the field.
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "game/GameManager.h"

namespace Velbrook::Content {

// After the rest of the scene is built: the shadows go on the objects it made (and on the
// templates that field items and decorations are copied from).
void BuildWorld(Engine::Runtime& runtime, Engine::Scene& scene, GameManager& gm);

}  // namespace Velbrook::Content
