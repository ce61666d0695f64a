/*
 * Steps through a list of slides by taps, with currentIndex naming the active one. OnStart reads
 * the stored flag and opens the slides only when it is 0 or less; a counted tap then moves the
 * index on, and the tap that takes it past the last slide hides the parent and sets the flag.
 */
#include "ui/TutorialManager.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "field/InputExtensions.h"

namespace Velbrook {

void TutorialManager::OnCreate() {
    if (Input::TouchEventSender* sender = Input::InputExtensions::OnTouchEvent(screen.Get())) {
        Engine::Handle<TutorialManager> self = this;
        sender->clickEvent.Subscribe([self](const Input::TouchEventArgs& e) {
            if (self) self->TutorialManager_clickEvent(e);
        });
    }
    if (slideParent) slideParent->SetActive(false);
}

void TutorialManager::OnStart() { StartTuorial(); }

void TutorialManager::OnUpdate() {
    if (slideParent && slideParent->activeInHierarchy() && clickDelay > 0)
        clickDelay -= static_cast<float>(Engine::Time::deltaTime);
}

void TutorialManager::StartTuorial() {
    if (Engine::Runtime::Current().preferences().GetInt(FLAG_KEY, 0) <= 0) Open();
}

void TutorialManager::Open() {
    currentIndex = 0;
    if (slideParent) slideParent->SetActive(true);
    UpdateSlide();
}

void TutorialManager::UpdateSlide() {
    // An index one past the last slide matches none of them, so the finishing tap leaves them all
    // inactive.
    for (size_t i = 0; i < slide.size(); ++i)
        if (slide[i]) slide[i]->SetActive(static_cast<int>(i) == currentIndex);
}

void TutorialManager::TutorialManager_clickEvent(const Input::TouchEventArgs&) {
    if (clickDelay > 0) return;
    currentIndex += 1;
    if (currentIndex >= static_cast<int>(slide.size())) {
        if (slideParent) slideParent->SetActive(false);
        Engine::Runtime::Current().preferences().SetInt(FLAG_KEY, 1);
    }
    UpdateSlide();
    // Added, not set: a delay that ran down to -0.01 makes the next one 0.59 seconds.
    clickDelay += kClickDelay;
}

}  // namespace Velbrook
