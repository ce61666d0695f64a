#pragma once
// A soft round shadow on the ground under an object: the renderer draws it as a disc centred
// under the object's bounds (its own and its children's active mesh and sprite renderers), as
// wide as their footprint, fainter the higher their bottom is above the ground. Data only.
#include "engine/core/Component.h"

namespace Engine {

class GroundShadow : public Behaviour<GroundShadow> {
public:
    float darkness = 0.42f;  // 0 to 1: how much light the middle of the shadow takes away
    float scale = 1;          // times the footprint's radius
    float fadeHeight = 3;     // metres above the ground at which the shadow has faded out

protected:
    void OnCreate() override;   // registers with the RenderWorld
    void OnDestroy() override;
};

}  // namespace Engine
