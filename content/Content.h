#pragma once
// The game's content: the scene builders and the resources they use.
#include <string>

#include "engine/core/Runtime.h"

namespace Velbrook::Content {

// The first scene the app opens; its name is not used by the game's code.
inline constexpr const char* kStartupScene = "startup";

// The folder holding the content files: $VELBROOK_CONTENT when set; else, for an installed game
// (<prefix>/bin/velbrook), <prefix>/share/velbrook/content when it exists; else the source tree's.
std::string ContentFolder();

// Registers the scenes "startup", "title" and "game_01" and the content's resources.
// The account component, unless one already lives from an earlier scene.
void MakeAppManager(Engine::Runtime& runtime);

void Register(Engine::Runtime& runtime);

}  // namespace Velbrook::Content
