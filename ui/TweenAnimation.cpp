/*
 * Drives the tweens on one object from a single clock. Play resets the clock, and Advance, called
 * once from Play and then from each OnUpdate, moves it on, hands the tweens their position and
 * clears playing when the clock reaches totalTime. PlayWait adds a routine that waits for that
 * flag, and PlayBackwardThenHide uses it to hide objects after a reversed play.
 */
#include "ui/TweenAnimation.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace Velbrook {

void TweenAnimation::SetUp() {
    std::vector<Engine::Handle<TweenBase>> found;
    for (TweenBase* tween : gameObject()->GetComponents<TweenBase>()) {
        found.emplace_back(tween);
        totalTime = std::max(totalTime, tween->startTime + tween->animationTime);
    }
    tweens = std::move(found);
}

void TweenAnimation::Play(bool reverse) {
    this->reverse = reverse;
    if (!tweens) SetUp();
    playing = true;
    currentTime = 0;
    Advance();
}

void TweenAnimation::PlayWait(bool reverse, std::function<void()> act) {
    Play(reverse);
    // The play has to be started first, because the wait ends as soon as playing is false.
    StartRoutine(WaitIdle(std::move(act)));
}

void TweenAnimation::OnUpdate() { Advance(); }

void TweenAnimation::Advance() {
    if (!playing) return;
    currentTime += static_cast<float>(Engine::Time::deltaTime);
    // Reversed, a frame that overruns the end gives a position below 0: with a totalTime of 0.5, a
    // clock of 0.4 gives 0.1 and one of 0.52 gives -0.02.
    float at = reverse ? totalTime - currentTime : currentTime;
    // A tween component destroyed since SetUp is skipped; its slice still counts in totalTime.
    if (tweens)
        for (const auto& tween : *tweens)
            if (tween) tween->UpdateAnime(at);
    if (currentTime >= totalTime) playing = false;
}

Engine::Routine TweenAnimation::WaitIdle(std::function<void()> act) {
    Engine::Handle<TweenAnimation> self(this);
    auto idle = [self] { return !self || !self->playing; };
    co_await Engine::Wait::Until(idle);
    if (self && act) act();
}

void PlayBackwardThenHide(TweenAnimation* anime, std::vector<Engine::Handle<Engine::GameObject>> objects) {
    auto hide = [objects = std::move(objects)] {
        for (const auto& o : objects)
            if (o) o->SetActive(false);
    };
    if (anime) anime->PlayWait(true, std::move(hide));
    else hide();
}

}  // namespace Velbrook
