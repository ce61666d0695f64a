/*
 * Open makes the window active, picks the button layout from whether a noAction came and passes
 * the actions to Wire, which puts a call to Close ahead of each. With an animation, Close leaves
 * the window active until the backward play ends, and Open turns new messages away for as long as
 * it is.
 */
#include "ui/CommonDialog.h"

#include <utility>

namespace Velbrook {

namespace {
void Show(Engine::Button* button, bool shown) {
    if (button) button->gameObject()->SetActive(shown);
}
}  // namespace

bool CommonDialog::Open(const std::string& message, std::function<void()> yesAction, std::function<void()> noAction) {
    if (!windowObj || windowObj->activeSelf()) return false;
    windowObj->SetActive(true);
    if (openAnime) openAnime->Play(false);
    if (messageText) messageText->text = message;
    const bool yesNo = static_cast<bool>(noAction);
    Show(yesButton.Get(), yesNo);
    Show(noButton.Get(), yesNo);
    Show(singleButton.Get(), !yesNo);
    if (yesNo) {
        Wire(yesButton.Get(), std::move(yesAction));
        Wire(noButton.Get(), std::move(noAction));
    } else {
        Wire(singleButton.Get(), std::move(yesAction));
    }
    return true;
}

void CommonDialog::Wire(Engine::Button* button, std::function<void()> action) {
    if (!button) return;
    // The same buttons serve one message after another: without this, a press would also run the
    // actions of earlier messages.
    button->onClick.RemoveAllListeners();
    Engine::Handle<CommonDialog> self = this;
    button->onClick.AddListener([self, action = std::move(action)] {
        if (self) self->Close();
        if (action) action();
    });
}

void CommonDialog::Close() {
    if (!windowObj || !windowObj->activeSelf()) return;
    PlayBackwardThenHide(openAnime.Get(), {windowObj});
}

}  // namespace Velbrook
