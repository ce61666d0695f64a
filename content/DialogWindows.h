#pragma once
// The message box, the name window and the first-start slides of "game_01", each on its own
// canvas above the HUD's (content/UI/CommonDialog.json, NameInput.json, Tutorial.json).
#include "engine/core/Runtime.h"
#include "game/GameManager.h"
#include "ui/CommonDialog.h"
#include "ui/NameInput.h"
#include "ui/TutorialManager.h"

namespace Velbrook::Content {

// Canvas orders (in the files): the name window 20 under the dialog 30, both under the slides
// 40, which cover the whole screen on a first start until they are tapped through, so the name
// window that opens at the same start waits beneath them.

struct DialogWindows {
    CommonDialog* commonDialog = nullptr;
    NameInput* nameInput = nullptr;
    TutorialManager* tutorial = nullptr;
};

// Builds the three windows at the scene's root, wires their components to their parts, scales
// them from the 900 x 1600 design over the main camera's picture; the scene hands the dialog and
// the name window to the HUD. A layout that does not build stops the program.
DialogWindows BuildDialogWindows(Engine::Runtime& runtime);

}  // namespace Velbrook::Content
