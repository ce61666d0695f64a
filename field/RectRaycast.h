#pragma once
// An invisible UI area that still takes pointer hits: it draws nothing (its mesh is emptied)
// while it stays a ray-cast target. Full-screen catchers are made of it.
#include "engine/ui/Graphic.h"
#include "engine/ui/VertexHelper.h"

namespace Velbrook {

class RectRaycast : public Engine::Behaviour<RectRaycast, Engine::Graphic> {
protected:
    void OnPopulateMesh(Engine::VertexHelper& vh) override {
        Graphic::OnPopulateMesh(vh);
        vh.Clear();
    }
};

}  // namespace Velbrook
