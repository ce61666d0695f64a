#pragma once
// A light source. It shines from its object's position along the object's forward axis
// (directional and spot lights); placement is the transform's, colour and strength are here.
#include "engine/core/Component.h"
#include "engine/render/Color.h"

namespace Engine {

class Light : public Behaviour<Light> {
public:
    enum class Type { Directional, Point, Spot };
    Type type = Type::Directional;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;      // metres, point and spot lights
    float spotAngle = 30;  // degrees, full cone angle of spot lights

protected:
    void OnCreate() override;   // registers with the RenderWorld
    void OnDestroy() override;
};

}  // namespace Engine
