#pragma once
// Plays clips at its object's position. PlayOneShot starts a separate voice each call, so
// repeated one-shots overlap rather than cut each other off; Play/Stop control the source's own
// `clip`, which with `loop` plays round and round until stopped (the background music). Voices
// run in real time (the game's time scale does not stretch sounds), hold still while the runtime
// is paused, and end after their clip's length; every start is recorded by the AudioSystem.
// `volume` and `mute` take effect at once on the source's own clip (a front end's mixer follows
// them every frame) and at the start of each one-shot.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace Engine {

class AudioSource : public Behaviour<AudioSource> {
public:
    std::shared_ptr<const AudioClip> clip;
    float volume = 1;  // 0 to 1
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;  // voices still run and are recorded, but are silent

    // A null clip plays nothing.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1);
    // Restarts `clip` on the source's own voice.
    void Play();
    // Stops the source's own voice and every one-shot of this source.
    void Stop();
    bool isPlaying() const { return mainPlaying || !voices.empty(); }
    // Whether the source's own clip plays, and which start of it (a fresh id at every Play, 0
    // before the first): a mixer restarts its voice when the id changes.
    bool clipPlaying() const { return mainPlaying; }
    uint64_t playId() const { return currentPlay; }
    int voiceCount() const { return static_cast<int>(voices.size()) + (mainPlaying ? 1 : 0); }

    // Called by the audio system once per frame with real seconds.
    void Step(float seconds);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        float left = 0;  // seconds
    };
    std::vector<Voice> voices;
    bool mainPlaying = false;
    float mainLeft = 0;
    uint64_t currentPlay = 0;
};

}  // namespace Engine
