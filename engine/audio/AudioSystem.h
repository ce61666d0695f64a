#pragma once
// The sound of one runtime: every clip start, in order, for the front end's mixer and for tests,
// and the sources it steps (frame step 6b, by real time; not while the runtime is paused).
#include <cstdint>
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
    bool loop = false;    // a source's own clip set to loop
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
    // Ids of the starts of sources' own clips, from 1.
    uint64_t NextPlayId() { return ++lastPlayId; }

    LiveList<AudioSource> sources;
    void AfterUpdate() override;

private:
    std::vector<PlayedSound> history;
    size_t taken = 0;
    uint64_t lastPlayId = 0;
};

}  // namespace Engine
