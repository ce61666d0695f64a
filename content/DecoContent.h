#pragma once
// The decoration catalogue: what the camp menu sells, in its order.
#include <vector>

#include "deco/DecoData.h"
#include "engine/core/Runtime.h"

namespace Velbrook::Content {

// The folder of the decorations' icons, "Deco_<id>" (content/Deco/Textures, drawn by
// content/Deco/generate_deco_icons.py).
inline constexpr const char* kDecoIconFolder = "Deco/Textures";

// Every decoration, ids 1, 2, 3... in menu order with rising prices. Makes each one's model
// template "Deco/Prefabs/<Name>" (built from primitive meshes, its root at the origin tagged
// "Item" with a box collider around the whole model and a navigation cut) and registers the
// icons under kDecoIconFolder. Calling it again makes fresh templates and the same definitions.
std::vector<DecoData> BuildDecoCatalogue(Engine::Runtime& runtime);

}  // namespace Velbrook::Content
