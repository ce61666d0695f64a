#pragma once
// The game's one message box, with a yes/no pair or a single button. Every button starts the
// closing animation first and runs its action after, so an action that asks for the dialog again
// at once is dropped: the window is still showing while it closes.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/TweenAnimation.h"

namespace Velbrook {

class CommonDialog : public Engine::Behaviour<CommonDialog> {
public:
    Engine::Handle<Engine::GameObject> windowObj;
    Engine::Handle<TweenAnimation> openAnime;
    Engine::Handle<Engine::Text> messageText;
    Engine::Handle<Engine::Button> yesButton;
    Engine::Handle<Engine::Button> noButton;
    Engine::Handle<Engine::Button> singleButton;

    // Shows `message`; with a `noAction` the yes/no pair, without it the single button (which
    // runs `yesAction`). Dropped, actions and all, while the window is showing or closing:
    // false then.
    bool Open(const std::string& message, std::function<void()> yesAction, std::function<void()> noAction = nullptr);
    // Plays the animation backward and hides the window at its end; nothing when hidden.
    void Close();

private:
    void Wire(Engine::Button* button, std::function<void()> action);
};

}  // namespace Velbrook
