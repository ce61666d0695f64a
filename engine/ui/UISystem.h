#pragma once
// Input and UI events of one runtime. In frame step 4b it applies the queued touch events and then
// lets the current EventSystem deliver the frame's pointer calls.
#include <deque>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/LiveList.h"
#include "engine/ui/Touch.h"

namespace Engine {

class BaseRaycaster;
class EventSystem;

class UISystem : public EngineSystem {
public:
    static UISystem& Get() { return Runtime::Current().System<UISystem>(); }

    struct InjectedTouch {
        enum class Kind { Press, Move, Release } kind;
        int fingerId;
        Vector2 position;
        bool here = false;  // release where the finger is
    };
    std::deque<InjectedTouch> queued;
    std::vector<Touch> touches;
    std::vector<Scroll> queuedScrolls;
    std::vector<Scroll> scrolls;  // this frame's
    Vector3 mousePosition;

    LiveList<EventSystem> eventSystems;
    LiveList<BaseRaycaster> raycasters;

    void BeforeUpdate() override;

private:
    void ApplyTouches();
};

}  // namespace Engine
