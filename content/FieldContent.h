#pragma once
// The play field of "game_01": ground, spawn areas and items, the camera and the light.
#include "engine/core/Runtime.h"
#include "game/GameManager.h"

namespace Velbrook::Content {

// Item pictures "Item_1" to "Item_156" in "Items/Textures/Item": the PNGs under the content
// root's Items/Textures/Item; an item whose file is missing keeps its type's flat colour (logged
// once for all of them).
void RegisterItemPictures(Engine::Runtime& runtime);

// The field-item template "UI/Prefabs/Item" that field objects drop.
void RegisterItemTemplate(Engine::Runtime& runtime);

void BuildField(Engine::Runtime& runtime, GameManager& gm);

}  // namespace Velbrook::Content
