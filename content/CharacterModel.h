#pragma once
// The player character's model: a small round-headed figure in a knitted cap with a satchel,
// about 1.45 m to the top of the cap's bobble (the name label floats just above, at 1.5 m), its
// limbs on pivots that CharacterMotion turns. It faces +z, the way the character walks.
#include "content/ModelParts.h"
#include "field/CharacterMotion.h"

namespace Velbrook::Content {

// Builds the parts under `m`'s root and hands the pivots to `motion`.
void BuildCharacterModel(ModelParts& m, CharacterMotion& motion);

}  // namespace Velbrook::Content
