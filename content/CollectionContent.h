#pragma once
// The collection book of "game_01" (content/UI/CollectionMenu.json) with one cell per item id.
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "game/GameManager.h"
#include "ui/CollectionMenu.h"

namespace Velbrook::Content {

// Cells for the item ids 1 to kCollectionCells, in id order.
inline constexpr int kCollectionCells = GameManager::ITEM_TYPE_MAX - 1;

// Builds the book under `canvas` (the HUD's canvas), or, when it is null, on a canvas of its
// own drawn over the HUD, scaled from the 900 x 1600 design on the main camera's picture; the
// book starts closed. Null (logged) when the layout cannot be read.
CollectionMenu* BuildCollectionMenu(Engine::Runtime& runtime, Engine::Transform* canvas = nullptr);

}  // namespace Velbrook::Content
