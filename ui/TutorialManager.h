#pragma once
// The first-start slides: shown at scene start until the player has tapped past the last one,
// which writes the flag that keeps them away from then on. A tutorial left half-way starts over
// at the next start.
//
// A counted tap adds clickDelay seconds before the next one counts; the delay runs down (game
// time) only while the slides are shown.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "field/TouchEventArgs.h"

namespace Velbrook {

class TutorialManager : public Engine::Behaviour<TutorialManager> {
public:
    static inline const char* const FLAG_KEY = "TUTORIAL_KEY";  // integer; 1 once completed
    static constexpr float kClickDelay = 0.6f;                  // seconds between counted taps

    Engine::Handle<Engine::GameObject> slideParent;
    std::vector<Engine::Handle<Engine::GameObject>> slide;
    Engine::Handle<Engine::RectTransform> screen;
    int currentIndex = 0;
    float clickDelay = 0;  // seconds left before a tap counts

    // Opens the slides unless the stored flag says they were completed.
    void StartTuorial();
    void Open();
    void UpdateSlide();
    void TutorialManager_clickEvent(const Input::TouchEventArgs& e);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace Velbrook
