#pragma once
// Plays the clip starts the runtime's AudioSystem reports, through SDL2_mixer. A start records
// only the clip's name, so the file is found by name: the `clip` of a live AudioSource with that
// name, else <content root>/Sounds/<name>.wav or .ogg. A clip with no file is skipped (logged
// once per name): placeholder clips may have none.
#include <map>
#include <set>
#include <string>

struct Mix_Chunk;

namespace Engine {

class SoundPlayer {
public:
    // Opens the mixer on SDL's audio subsystem (already initialised); without an audio device
    // the player stays silent (logged).
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    bool open() const { return opened; }
    // Starts the sounds started since the previous call, in the current runtime.
    void PlayNew();

private:
    std::string PathOf(const std::string& clip);
    Mix_Chunk* Load(const std::string& clip);

    bool opened = false;
    std::map<std::string, Mix_Chunk*> chunks;  // by clip name; null: no playable file
    std::set<std::string> reported;
};

}  // namespace Engine
