#pragma once
// The game scene's sound: the numbered effects and the background music, files of
// content/Sounds/ made by content/Sounds/generate_sounds.py.
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "field/SoundManager.h"
#include "ui/SoundSettings.h"

namespace Velbrook::Content {

// The effects' clip names in SoundManager's numbers, and the music's.
const std::vector<std::string>& EffectClipNames();
inline constexpr const char* kMusicClip = "bgm_field";

// The "Sound" object: the SoundManager with its effects' source, and the music's source on the
// child "Music". A clip's length comes from its file's header; a clip whose file is missing or
// unreadable keeps 1 s and plays nothing (logged once for all of them).
SoundManager* BuildSound(Engine::Runtime& runtime);

// The sound settings (content/UI/SoundSettings.json) as the last part of the HUD under
// `hudRoot`, over the HUD's other windows. A layout that cannot be built stops the scene.
SoundSettings* BuildSoundSettings(Engine::Runtime& runtime, Engine::Transform& hudRoot);

}  // namespace Velbrook::Content
