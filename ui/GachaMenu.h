#pragma once
// The lottery window. Free draws bank up on the record's gachaCount (the game manager's lottery
// clock); the draw button hands every banked draw to the lottery machine in the field at once,
// which plays them one after the other, spaced by its rest time. With none banked the same
// button offers a rewarded video that earns one draw.
//
// The button text is refreshed every frame, open or not, so it is right the moment the window
// shows. The record is not saved here: the game manager's next save stores the changed count.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "field/FieldObject.h"
#include "field/TouchEventSender.h"
#include "ui/TweenAnimation.h"

namespace Velbrook {

class GachaMenu : public Engine::Behaviour<GachaMenu> {
public:
    static inline const char* const kPlacement = "rewardedVideo";
    static inline const char* const kNoVideoMessage =
        "ひょうじできる広こくがありません。\nしばらく時間をおいてからもう一度押してみてください。\n"
        "（日によっては数時間から数日かかることがあります。）";

    Engine::Handle<Engine::GameObject> lineObj;    // decoration shown and hidden with the window
    Engine::Handle<Engine::GameObject> windowObj;  // the window
    Engine::Handle<TweenAnimation> openAnime;
    Engine::Handle<Engine::Image> gachaButton;     // touch target, through the touch layer
    Engine::Handle<Engine::Text> buttonText;
    Engine::Vector3 gachaPos;                      // metres: camera position framing the machine
    Engine::Handle<FieldObject> gachaObj;          // the lottery machine in the field

    bool IsOpen() const { return windowObj && windowObj->activeInHierarchy(); }
    // Shows the window if it is hidden; either way puts the camera at gachaPos, which the
    // camera manager does only in its normal state.
    void Open();
    void Close();

    // "ガチャ", a line break, "×" and the count; with none banked, the video offer.
    static std::string ButtonText(int32_t gachaCount);

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void Gacha();
    void ShowNoVideoMessage(const std::string& message);

    Engine::Handle<Input::TouchEventSender> clickSender;
    Input::TouchEventSender::Event::Token clickToken = 0;
};

}  // namespace Velbrook
