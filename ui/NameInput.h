#pragma once
// The window in which the player types a name. There is no cancel: it closes only on a decided,
// non-empty name, which goes to the callback exactly as typed (spaces included).
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "ui/TweenAnimation.h"

namespace Velbrook {

class NameInput : public Engine::Behaviour<NameInput> {
public:
    Engine::Handle<Engine::GameObject> windowObj;
    Engine::Handle<TweenAnimation> openAnime;
    Engine::Handle<Engine::InputField> inputField;
    Engine::Handle<Engine::Button> decideButton;
    std::function<void(const std::string&)> action = [](const std::string&) {};

    // Takes `act` as the callback (also while open); shows the window with an empty field when
    // it is hidden.
    void Open(std::function<void(const std::string&)> act);
    // The decide button: refuses an empty field, else hands the text on and closes.
    void Decide();

protected:
    void OnCreate() override;
};

}  // namespace Velbrook
