#pragma once
// The windows' skin: the frames (rounded panels, raised and round buttons, cards, tabs) and the
// menus' icons under the sprite folder "UI/Skin", drawn by content/UI/Skin/generate_ui_skin.py,
// whose skin.json gives each picture's size and nine-slice border. The layouts name them as
// "UI/Skin/panel", "UI/Skin/icon_bag" and so on.
#include "engine/core/Result.h"
#include "engine/core/Runtime.h"

namespace Velbrook::Content {

inline constexpr const char* kUiSkinFolder = "UI/Skin";

// Registers the skin's sprites from skin.json; fails, registering nothing, when the table is
// missing or malformed (the layouts that name the skin then refuse to build, saying which sprite).
Engine::Result<size_t> RegisterUiSkin(Engine::Runtime& rt);

}  // namespace Velbrook::Content
