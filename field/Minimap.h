#pragma once
// The minimap's references; its picture comes from the scene's own camera set-up.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"

namespace Velbrook {

class Minimap : public Engine::Behaviour<Minimap> {
public:
    Engine::Handle<Engine::Camera> miniCamera;
    Engine::Handle<Engine::GameObject> itemParent;
    Engine::Handle<Engine::Image> icon;
    std::vector<Engine::Handle<Engine::Image>> iconList;
};

}  // namespace Velbrook
