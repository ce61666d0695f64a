#pragma once
// The field's models: trees of a few kinds, the lottery's capsule machine and the items' marker
// disc. Sizes in metres; each stands on y = 0 around its root.
#include "content/ModelParts.h"
#include "field/CapsuleMachine.h"

namespace Velbrook::Content {

enum class TreeKind { Round, Fruit, Pine, Autumn, Birch };

// The tree's look under `m`'s root; it grows by `scale` about its foot. Returns the tallest
// point of its crown (metres above the foot), where the things it drops fall from.
float BuildTree(ModelParts& m, TreeKind kind, float scale);

// The capsule machine under `m`'s root, facing -z (the camera's first standpoint): a base with a
// handle and a chute over a tray, a globe of capsules on top. Its moving parts go to `motion`.
void BuildCapsuleMachine(ModelParts& m, CapsuleMachine& motion);

// The marker under an item's picture: a soft pale disc with a rim, its axis along the root's y
// (the item turns it to face the camera), 0.6 m across.
void BuildItemMarker(ModelParts& m);

}  // namespace Velbrook::Content
