#pragma once
// The game screen's HUD (content/UI/HUD.json) with the bag window (content/UI/BagMenu.json) on
// one canvas over the gesture panel, scaled from the 900 x 1600 design to the main camera's
// letterboxed picture.
#include "engine/core/Runtime.h"
#include "game/GameManager.h"

namespace Velbrook::Content {

// After BuildField (the HUD needs the camera and the character). A layout file that cannot be
// read or built stops the scene with its message: the game is not playable without its HUD.
void BuildHud(Engine::Runtime& runtime, GameManager& gm);

}  // namespace Velbrook::Content
