#pragma once
// The sound settings window: the effects' and the music's volume, each with a − and a + button
// (a step of 10) and a gauge that shows the setting and sets it where a finger touches or drags
// it (to the nearest 10). The sound manager applies and stores every change; a step or a touch
// of the gauge ticks at the new effects volume, so the player hears what they chose. The window
// opens from its button on the HUD and closes from its close button or a tap beside the panel.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/TweenAnimation.h"

namespace Velbrook {

class SoundSettings : public Engine::Behaviour<SoundSettings> {
public:
    static constexpr int kStep = 10;

    struct Row {
        Engine::Handle<Engine::Button> minus, plus;
        Engine::Handle<Engine::Image> gauge;        // touch target, through the touch layer
        Engine::Handle<Engine::RectTransform> fill;  // its right anchor follows the setting
        Engine::Handle<Engine::Text> value;
    };

    Engine::Handle<Engine::Button> openButton;
    Engine::Handle<Engine::GameObject> windowObj;
    Engine::Handle<TweenAnimation> openAnime;
    Engine::Handle<Engine::Button> closeButton;
    Engine::Handle<Engine::Image> cover;  // the dimmed screen round the panel
    Row se, bgm;

    bool IsOpen() const { return windowObj && windowObj->activeSelf(); }
    void Open();
    void Close();

    // The setting a touch at `screenX` gives on a gauge spanning `left` to `left + width` pixels.
    static int GaugeSetting(float screenX, float left, float width);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void Wire(Row& row, bool music);
    void Change(bool music, int setting);
    void Refresh();
    void Show(Row& row, int setting);
};

}  // namespace Velbrook
