#pragma once
// What a ray cast hit: the point, the surface normal there, the distance along the ray and the
// collider, whose object carries the tag and name the game tests.
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Engine {

class Collider;

struct RaycastHit {
    Vector3 point;     // world, metres
    Vector3 normal;    // world, unit length, facing the ray's side of the surface
    float distance = 0;  // metres from the ray's origin
    Handle<Collider> collider;

    // The collider's object and transform; null once the collider is gone.
    GameObject* gameObject() const;
    Transform* transform() const;
};

}  // namespace Engine
