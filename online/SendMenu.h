#pragma once
// The send window: one of the decorations standing in the camp goes, with a short message, to
// some other player's planet as a "Present" record (online/PresentRecord.h). Opened by the
// present button of the camp window's sent-presents page with the decoration under edit; closed
// after a send or when the camp window changes page. Sending neither removes nor changes the
// sender's own decoration.
//
// The send button shares the free-use gate (online/FreeUseGate.h) under the placement "video2".
// The record is saved without waiting: the confirmation shows at once, and a save that fails
// later leaves no record and is not told. With no backend user there is no one to send as: the
// player is told the connection is not ready, nothing is sent or counted, and the window stays.
//
// All fields but editDeco are set by the scene.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "ui/TweenAnimation.h"

namespace Velbrook {

class DecoBase;

class SendMenu : public Engine::Behaviour<SendMenu> {
public:
    static inline const char* const kPlacement = "video2";
    static inline const char* const kSentMessage =
        "あなたのデコはブジにどこのダレかのワクセイへ送られました。\nメッセージを見てもらえるのを楽しみに待ちましょう。";
    static inline const char* const kNotConnectedMessage =
        "つうしんのじゅんびができていません。\nしばらくしてからもう一度送ってみてください。";

    Engine::Handle<Engine::GameObject> windowObj;
    Engine::Handle<TweenAnimation> openAnime;
    Engine::Handle<Engine::InputField> inputField;
    Engine::Handle<Engine::Button> sendButton;
    Engine::Handle<Engine::Image> sampleImage;  // the decoration's icon
    Engine::Handle<Engine::Text> nameText;      // the sender's display name
    Engine::Handle<Engine::Text> defaultText;   // the message sent when the input is empty
    Engine::Handle<DecoBase> editDeco;          // the standing decoration being sent; the last one handed in

    bool IsOpen() const { return windowObj && windowObj->activeInHierarchy(); }

    // Shows the window for `deco` (null: the send button does nothing). The typed message stays.
    void Open(DecoBase* deco);
    void Close();
    // The send button: the default message into an empty input, then the free-use gate, then
    // SendPresent.
    void Send();
    // Creates and saves the record (not waited for), confirms and closes.
    void SendPresent();

protected:
    void OnCreate() override;

private:
    bool CanSendAs() const;
};

}  // namespace Velbrook
