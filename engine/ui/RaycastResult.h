#pragma once
// One thing under a screen point, found by a raycaster of the UI event system.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Engine {

class BaseRaycaster;

struct RaycastResult {
    Handle<GameObject> gameObject;  // what was hit
    Handle<BaseRaycaster> module;   // the raycaster that found it
    float distance = 0;       // metres from the camera (physics), 0 for screen-space widgets
    int depth = 0;            // draw order within its canvas: higher is drawn later (on top)
    int sortingOrder = 0;     // the canvas's sorting order
    int index = 0;            // position in the unsorted list of the cast
    Vector3 worldPosition;    // physics hits
    Vector2 screenPosition;   // pixels

    bool isValid() const;
    // "Name: <object>\nmodule: <raycaster's object> (<raycaster type>)\ndistance: ...\ndepth:
    // ..." — the hit object's name and its raycaster's name, for logs and name tests.
    std::string ToString() const;
};

}  // namespace Engine
