/*
 * Keeps countdowns for a source's sounds: a start is recorded with the AudioSystem and sets the
 * seconds left, and Step takes time off until the sound ends. The source's own clip has one
 * countdown, while one-shots each get an entry in a list.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace Engine {

void AudioSource::OnCreate() {
    AudioSystem::Get().sources.Add(this);
    if (playOnAwake) Play();
}
void AudioSource::OnDestroy() { AudioSystem::Get().sources.Remove(this); }

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!oneShot) return;
    AudioSystem::Get().Record({oneShot->name, gameObject() ? gameObject()->name : std::string(),
                               mute ? 0.0f : volume * volumeScale, true, false, Time::realtimeSinceStartup});
    voices.push_back({oneShot, std::max(oneShot->length, 0.0f)});
}

void AudioSource::Play() {
    if (!clip) return;
    AudioSystem& audio = AudioSystem::Get();
    audio.Record({clip->name, gameObject() ? gameObject()->name : std::string(), mute ? 0.0f : volume, false, loop,
                  Time::realtimeSinceStartup});
    currentPlay = audio.NextPlayId();
    mainPlaying = true;
    mainLeft = std::max(clip->length, 0.0f);
}

void AudioSource::Stop() {
    mainPlaying = false;
    voices.clear();
}

void AudioSource::Step(float seconds) {
    for (Voice& v : voices) v.left -= seconds;
    std::erase_if(voices, [](const Voice& v) { return v.left <= 0; });
    if (!mainPlaying) return;
    mainLeft -= seconds;
    if (mainLeft > 0) return;
    // The overshoot carries into the next round: with a 2 s clip and mainLeft at -0.5, one
    // addition gives 1.5. A clip of zero length could never bring mainLeft above zero, so it ends
    // even when looping.
    if (loop && clip && clip->length > 0) {
        while (mainLeft <= 0) mainLeft += clip->length;
    } else {
        mainPlaying = false;
    }
}

}  // namespace Engine
