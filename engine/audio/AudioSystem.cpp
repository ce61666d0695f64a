#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"

namespace Engine {

std::vector<PlayedSound> AudioSystem::TakeNew() {
    std::vector<PlayedSound> out(history.begin() + static_cast<std::ptrdiff_t>(taken), history.end());
    taken = history.size();
    return out;
}

void AudioSystem::AfterUpdate() {
    // A paused game (in the background) holds its sounds where they are, as the mixer does.
    if (Runtime::Current().IsPaused()) return;
    float dt = static_cast<float>(Time::unscaledDeltaTime);
    for (AudioSource* s : sources.Items())
        if (!s->IsDestroying() && s->isActiveAndEnabled()) s->Step(dt);
}

}  // namespace Engine
