#pragma once
// One place on the planet where a received present stands. PresentManager fills the scene's
// markers in hierarchy order, the least-read present at the first. The marker's children are
// its look (a mat under the present, say): shown exactly while a present stands on it.
#include "engine/core/Component.h"

namespace Velbrook {

class PresentPosition : public Engine::Behaviour<PresentPosition> {
public:
    // Shows or hides every child of the marker.
    void ShowLook(bool shown);
};

}  // namespace Velbrook
