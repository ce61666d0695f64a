#pragma once
// The lottery window of "game_01", from content/UI/GachaMenu.json, hidden at start.
#include "engine/core/Runtime.h"
#include "game/GameManager.h"

namespace Velbrook::Content {

// Builds the window on its own canvas over the field. Needs the field (its camera and the
// lottery machine "GachaMachine") to be built first.
void BuildGachaMenu(Engine::Runtime& runtime, GameManager& gm);

}  // namespace Velbrook::Content
