#pragma once
// A mesh drawn in the object's placement with a flat colour, lit by the scene's lights and fogged.
// `enabled` (the component's flag) says whether it is drawn.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/render/Mesh.h"

namespace Engine {

class MeshRenderer : public Behaviour<MeshRenderer> {
public:
    std::shared_ptr<const Mesh> mesh;  // shared with copies; null draws nothing
    Color color = Color::white();

protected:
    void OnCreate() override;   // registers with the RenderWorld
    void OnDestroy() override;
};

}  // namespace Engine
