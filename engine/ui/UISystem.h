#pragma once
// Input and UI events of one runtime. In frame step 4b it applies the queued touch and keyboard
// events, fits the canvases to the screen (CanvasScaler), lets the current EventSystem deliver
// the frame's pointer calls, and then hands the frame's keyboard input to the focused
// InputField.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/LiveList.h"
#include "engine/ui/GlyphMeasure.h"
#include "engine/ui/Keyboard.h"
#include "engine/ui/Touch.h"

namespace Engine {

class BaseRaycaster;
class CanvasScaler;
class EventSystem;
class InputField;

class UISystem : public EngineSystem {
public:
    static UISystem& Get() { return Runtime::Current().System<UISystem>(); }

    struct InjectedTouch {
        enum class Kind { Press, Move, Release } kind;
        int fingerId;
        Vector2 position;
        bool here = false;  // release where the finger is
    };
    struct Composition {
        std::string text;
        int cursor = -1;  // code points into text; -1: at its end
    };
    std::deque<InjectedTouch> queued;
    std::vector<Touch> touches;
    std::vector<Scroll> queuedScrolls;
    std::vector<Scroll> scrolls;  // this frame's
    Vector3 mousePosition;
    std::vector<KeyboardEvent> queuedKeyboard;
    std::vector<KeyboardEvent> keyboard;  // this frame's
    Composition composition;            // after this frame's keyboard events
    bool composingBefore = false;       // a composition was shown before them

    LiveList<EventSystem> eventSystems;
    LiveList<BaseRaycaster> raycasters;
    LiveList<CanvasScaler> scalers;
    // The one field that takes typed text; null when none has the focus.
    Handle<InputField> focusedField;

    // How text is measured for layout: a fixed rule headless; the desktop front end sets its
    // font's metrics. Never null.
    std::shared_ptr<const GlyphMeasure> glyphMeasure = std::make_shared<FixedGlyphMeasure>();
    const GlyphMeasure& Measure() const { return *glyphMeasure; }

    void BeforeUpdate() override;

private:
    void ApplyTouches();
    void ApplyKeyboard();
};

}  // namespace Engine
