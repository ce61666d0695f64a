#pragma once
// A half-line: an origin and a unit direction (world units).
#include "engine/core/Math.h"

namespace Engine {

struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward();
    Ray() = default;
    // The direction is normalised here; a zero direction stays zero and hits nothing.
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace Engine
