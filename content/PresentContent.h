#pragma once
// The received presents of "game_01": the markers where they stand, the manager that fetches and
// places them, the name tags over them (content/UI/PresentLabels.json, on the HUD's canvas under
// its panels) and the message window (content/UI/MessageMenu.json, on its own canvas), which the
// HUD holds as UIManager::messageMenu.
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "game/GameManager.h"

namespace Velbrook::Content {

// The markers in the order presents fill them, metres on the ground. The first four lie inside
// the ore works' level-1 reach (9.2 m around (0, 0, -2.5)) and in the first view of the camp,
// none behind a tree; the next two inside that reach just beside the view; the last four
// farther out, coming within reach at ore levels 2, 3, 4 and 5. All lie outside the camp's 5 m
// edit area and at least 2.8 m from the trees and the lottery machine, 2.5 m from the
// character's start and 1.4 m from the field items' spots (so the character still reaches
// every item around the navigation cut of a present).
inline constexpr Engine::Vector3 kPresentMarkers[] = {
    {-0.75f, 0, -5.5f}, {1.25f, 0, 5.5f},  {3.25f, 0, -4.25f}, {-3.5f, 0, 4.5f},     {-7.5f, 0, 0},
    {7.25f, 0, 0.5f},   {-10.5f, 0, -6},   {2.5f, 0, 10.25f},  {15.25f, 0, -7.75f},  {-14, 0, 10},
};

// After BuildHud and BuildDialogWindows: the tags go onto the HUD's canvas and the HUD gets the
// window. A layout that cannot be read or built stops the scene with its message.
void BuildPresents(Engine::Runtime& runtime, GameManager& gm);

}  // namespace Velbrook::Content
