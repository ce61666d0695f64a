/*
 * Collects one typed name: Open stores the callback and shows the window, and a press of the
 * decide button runs Decide, which calls the callback first and starts the closing animation after
 * it.
 */
#include "ui/NameInput.h"

#include <utility>

namespace Velbrook {

void NameInput::OnCreate() {
    if (!decideButton) return;
    Engine::Handle<NameInput> self = this;
    decideButton->onClick.AddListener([self] {
        if (self) self->Decide();
    });
}

void NameInput::Open(std::function<void(const std::string&)> act) {
    // A null callback becomes an empty one, so Decide can call the action unchecked.
    action = act ? std::move(act) : [](const std::string&) {};
    if (!windowObj || windowObj->activeSelf()) return;
    windowObj->SetActive(true);
    if (openAnime) openAnime->Play(false);
    if (inputField) {
        inputField->text.clear();
        inputField->caretPosition = 0;
    }
}

void NameInput::Decide() {
    if (!inputField || inputField->text.empty()) return;
    // A copy: the callback may open the window again and replace `action` while it runs.
    const std::string name = inputField->text;
    auto act = action;
    act(name);
    if (!windowObj || !windowObj->activeSelf()) return;
    PlayBackwardThenHide(openAnime.Get(), {windowObj});
}

}  // namespace Velbrook
