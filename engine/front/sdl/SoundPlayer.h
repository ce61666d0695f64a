#pragma once
// Plays the current runtime's sounds through SDL2_mixer: the one-shots its AudioSystem reports
// started, and the sources' own clips (the music) for as long as the sources play them.
//
// A one-shot start records only the clip's name, so its file is found by name: the `clip` of a
// live AudioSource with that name, else <content root>/Sounds/<name>.wav or .ogg. A clip with no
// file is skipped (logged once per name): placeholder clips may have none. One-shots take any
// free channel of the twelve unreserved ones and keep the volume they started with.
//
// A source's own clip plays on one of four reserved channels (which one-shots never take) from
// the frame its source starts it until the source stops, is switched off or is destroyed; its
// volume follows the source's volume and mute every frame. A looping clip loops inside the mixer,
// sample for sample, and is resampled to the device's rate as a circle (ConvertLoop), so the
// seam stays as seamless as the file made it. While the runtime is paused (the window in the
// background) every channel is paused, and resumed with it.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <SDL_audio.h>

#include "engine/core/Result.h"

struct Mix_Chunk;

namespace Engine {

// The samples of a looping clip (`bytes` of `from`'s format) in the format given, resampled and
// remixed as if the clip's end ran on into its start again: the converter sees a copy of the
// clip's end before its start and of its start after its end, and the middle is kept. Without
// that, a converter pads the ends with silence and the seam clicks at every turn.
Result<std::vector<uint8_t>> ConvertLoop(const SDL_AudioSpec& from, const uint8_t* data, uint32_t bytes, int rate,
                                         SDL_AudioFormat format, int channels);

class SoundPlayer {
public:
    // Opens the mixer on SDL's audio subsystem (already initialised); without an audio device
    // the player stays silent (logged).
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    bool open() const { return opened; }
    // Once a frame, after the runtime's: starts the one-shots started since the previous call
    // and brings the sources' own clips and the pause into line with the runtime.
    void Update();

    // What the reserved channels play, as the mixer reports it.
    struct ClipVoice {
        std::string clip;
        int volume = 0;  // 0 to MIX_MAX_VOLUME (128)
        bool looping = false, playing = false, paused = false;
    };
    std::vector<ClipVoice> ClipVoices() const;

    static constexpr int kChannels = 16;
    static constexpr int kClipChannels = 4;  // reserved, channels 0 to 3

private:
    struct Voice {
        std::string clip;
        int channel = -1;  // -1: nothing plays (no file, or no channel free)
        bool loop = false;
    };
    struct Loop {
        std::vector<uint8_t> samples;  // the chunk's buffer, owned here
        Mix_Chunk* chunk = nullptr;
    };

    std::string PathOf(const std::string& clip);
    Mix_Chunk* Load(const std::string& clip);
    Mix_Chunk* LoadLoop(const std::string& clip, const std::string& path);
    int FreeClipChannel() const;
    void FollowClips(bool paused);

    bool opened = false;
    bool paused = false;
    std::map<std::string, Mix_Chunk*> chunks;  // by clip name; null: no playable file
    std::map<std::string, std::unique_ptr<Loop>> loops;
    std::map<uint64_t, Voice> voices;  // by the source's play id
    std::set<std::string> reported;
};

}  // namespace Engine
