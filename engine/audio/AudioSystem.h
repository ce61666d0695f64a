#pragma once
// The sound of one runtime: every clip start, in order, for the front end's mixer and for tests,
// and the sources it steps (frame step 6b, by real time).
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/LiveList.h"

namespace Engine {

class AudioSource;

struct PlayedSound {
    std::string clip;     // the clip's name
    std::string source;   // the name of the source's object
    float volume = 1;     // source volume times the one-shot's scale (0 when muted)
    bool oneShot = false;
    double realTime = 0;  // Time::realtimeSinceStartup when it started
};

class AudioSystem : public EngineSystem {
public:
    static AudioSystem& Get() { return Runtime::Current().System<AudioSystem>(); }

    // Every start since the runtime began.
    const std::vector<PlayedSound>& History() const { return history; }
    // The starts since the previous call (what a mixer has still to start).
    std::vector<PlayedSound> TakeNew();

    void Record(PlayedSound sound) { history.push_back(std::move(sound)); }

    LiveList<AudioSource> sources;
    void AfterUpdate() override;

private:
    std::vector<PlayedSound> history;
    size_t taken = 0;
};

}  // namespace Engine
