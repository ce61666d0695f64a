/*
 * Keeps SDL2_mixer in step with the runtime, once a frame. Update drains the list of new starts,
 * applies a change of pause, plays the one-shots and then hands over to FollowClips, which
 * compares the sources now playing with `voices` and halts or starts reserved channels to match.
 * Both loaders fill caches by clip name that last until the destructor, so a channel's samples
 * stay in memory while it plays. Nothing reaches the mixer unless the constructor managed to open
 * it.
 */
#include "engine/front/sdl/SoundPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {

constexpr uint32_t kLoopPadFrames = 1024;  // of the clip's own rate: far past the resampler's reach

int MixerVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

Result<std::vector<uint8_t>> ConvertLoop(const SDL_AudioSpec& from, const uint8_t* data, uint32_t bytes, int rate,
                                         SDL_AudioFormat format, int channels) {
    const uint32_t inFrame = SDL_AUDIO_BITSIZE(from.format) / 8 * from.channels;
    const uint32_t outFrame = SDL_AUDIO_BITSIZE(format) / 8 * static_cast<uint32_t>(channels);
    if (inFrame == 0 || outFrame == 0 || from.freq <= 0 || rate <= 0) return Fail("a sound format without samples");
    // Whole frames only: with 4-byte frames, 4003 bytes make 1000 frames and the odd 3 bytes are
    // dropped.
    const uint32_t frames = bytes / inFrame;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, from.format, from.channels, from.freq, format, static_cast<Uint8>(channels), rate);
    if (built < 0) return Fail(std::string("no conversion to the mixer's format: ") + SDL_GetError());
    // SDL answers 0 when the formats already match, so the samples are copied as they are. A clip
    // without a whole frame gives an empty result, not a failure.
    if (built == 0 || frames == 0) return std::vector<uint8_t>(data, data + static_cast<size_t>(frames) * inFrame);

    // A clip shorter than the pad lends its whole length, so the copies below stay within `data`.
    const uint32_t pad = std::min(frames, kLoopPadFrames);
    const size_t padBytes = static_cast<size_t>(pad) * inFrame, loopBytes = static_cast<size_t>(frames) * inFrame;
    // SDL converts in place and may need len * len_mult bytes on the way, more than the input
    // itself takes.
    std::vector<uint8_t> work((loopBytes + 2 * padBytes) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(work.data(), data + loopBytes - padBytes, padBytes);
    std::memcpy(work.data() + padBytes, data, loopBytes);
    std::memcpy(work.data() + padBytes + loopBytes, data, padBytes);
    cvt.buf = work.data();
    // The length of the input alone, not of the larger buffer.
    cvt.len = static_cast<int>(loopBytes + 2 * padBytes);
    if (SDL_ConvertAudio(&cvt) != 0) return Fail(std::string("the sound does not convert: ") + SDL_GetError());

    const double ratio = static_cast<double>(rate) / from.freq;
    const size_t converted = static_cast<size_t>(cvt.len_cvt) / outFrame;
    // From 22050 to 44100 Hz the ratio is 2: a clip of 3000 frames has 1024 of padding, so 2048
    // frames are skipped and 6000 kept. Both counts are capped by what the converter produced, so
    // the copy cannot run past its output.
    const size_t skip = std::min(static_cast<size_t>(std::lround(pad * ratio)), converted);
    const size_t keep = std::min(static_cast<size_t>(std::lround(frames * ratio)), converted - skip);
    const uint8_t* begin = work.data() + skip * outFrame;
    return std::vector<uint8_t>(begin, begin + keep * outFrame);
}

SoundPlayer::SoundPlayer() {
    // These values are a request: LoadLoop asks the mixer what it really runs at before
    // converting.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Warning(std::string("no sound: the mixer does not open: ") + Mix_GetError());
        return;
    }
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kClipChannels);
    opened = true;
}

SoundPlayer::~SoundPlayer() {
    if (!opened) return;
    // Channels stop before their chunks are freed, and the chunks go before the mixer closes. The
    // loops' sample buffers outlast both, since members are destroyed after this body.
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : chunks)
        if (chunk) Mix_FreeChunk(chunk);
    for (auto& [name, loop] : loops)
        if (loop->chunk) Mix_FreeChunk(loop->chunk);  // a chunk made over our buffer leaves it to us
    Mix_CloseAudio();
}

// The first live source with a matching name and a path wins, then .wav before .ogg. Empty when
// nothing is found.
std::string SoundPlayer::PathOf(const std::string& clip) {
    for (AudioSource* s : AudioSystem::Get().sources.Items())
        if (s->clip && s->clip->name == clip && !s->clip->path.empty()) return s->clip->path;
    const std::string folder = Runtime::Current().resources().ContentRoot() + "/Sounds/";
    for (const char* ext : {".wav", ".ogg"}) {
        std::error_code ec;
        if (std::filesystem::exists(folder + clip + ext, ec)) return folder + clip + ext;
    }
    return {};
}

// Each name is tried once: a null result is cached too, so a missing or unreadable file costs no
// disk access on later starts.
Mix_Chunk* SoundPlayer::Load(const std::string& clip) {
    if (auto it = chunks.find(clip); it != chunks.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    const std::string path = PathOf(clip);
    std::error_code ec;
    if (!path.empty() && std::filesystem::exists(path, ec)) {
        chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) Log::Warning("the sound " + path + " does not load: " + Mix_GetError());
    } else if (reported.insert(clip).second) {
        Log::Info("the sound " + clip + " has no file: skipped");
    }
    chunks.emplace(clip, chunk);
    return chunk;
}

// Kept apart from Load's cache because a loop's samples must pass through ConvertLoop first, so
// one clip name may have an entry in both. Failures are cached as a null chunk.
Mix_Chunk* SoundPlayer::LoadLoop(const std::string& clip, const std::string& path) {
    if (auto it = loops.find(clip); it != loops.end()) return it->second->chunk;
    auto loop = std::make_unique<Loop>();
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        if (reported.insert(clip).second) Log::Info("the sound " + clip + " has no file: skipped");
    } else {
        SDL_AudioSpec spec;
        Uint8* data = nullptr;
        Uint32 bytes = 0;
        int rate = 0, channels = 0;
        Uint16 format = 0;
        if (!SDL_LoadWAV(path.c_str(), &spec, &data, &bytes)) {
            Log::Warning("the sound " + path + " does not load: " + SDL_GetError());
        } else if (Mix_QuerySpec(&rate, &format, &channels) != 0) {
            auto converted = ConvertLoop(spec, data, bytes, rate, format, channels);
            if (!converted) {
                Log::Warning("the sound " + path + ": " + converted.error());
            } else {
                // The samples must be in their final place first: the quick-loaded chunk points
                // into this buffer, which must not be resized while the chunk lives.
                loop->samples = std::move(converted.value());
                loop->chunk = Mix_QuickLoad_RAW(loop->samples.data(), static_cast<Uint32>(loop->samples.size()));
            }
        }
        SDL_FreeWAV(data);
    }
    Mix_Chunk* chunk = loop->chunk;
    loops.emplace(clip, std::move(loop));
    return chunk;
}

// Goes by `voices`, not by what the mixer is playing, so a clip that has run out holds its channel
// until its voice is erased. With voices on 0 and 2 the answer is 1.
int SoundPlayer::FreeClipChannel() const {
    for (int channel = 0; channel < kClipChannels; ++channel)
        if (std::none_of(voices.begin(), voices.end(), [channel](const auto& v) { return v.second.channel == channel; }))
            return channel;
    return -1;
}

void SoundPlayer::Update() {
    // Taken even when silent, so that a mixer opened later does not replay old starts.
    auto started = AudioSystem::Get().TakeNew();
    if (!opened) return;
    const bool nowPaused = Runtime::Current().IsPaused();
    // The mixer is told only when the state changes.
    if (nowPaused != paused) {
        if (nowPaused) Mix_Pause(-1);
        else Mix_Resume(-1);
        paused = nowPaused;
    }
    for (const PlayedSound& s : started) {
        // A source's own clip is followed by FollowClips, for as long as its source plays it.
        if (!s.oneShot || s.volume <= 0) continue;
        Mix_Chunk* chunk = Load(s.clip);
        if (!chunk) continue;
        // With -1 the mixer picks a free unreserved channel. When all are busy the one-shot is
        // dropped.
        const int channel = Mix_PlayChannel(-1, chunk, 0);
        if (channel < 0) continue;
        // A channel keeps the volume of its last sound, so it is set for every start.
        Mix_Volume(channel, MixerVolume(s.volume));
        // The pause above reached only the channels playing then; one started during a pause must
        // be paused by itself.
        if (paused) Mix_Pause(channel);
    }
    FollowClips(paused);
}

void SoundPlayer::FollowClips(bool pausedNow) {
    std::map<uint64_t, AudioSource*> playing;
    for (AudioSource* s : AudioSystem::Get().sources.Items())
        if (!s->IsDestroying() && s->isActiveAndEnabled() && s->clipPlaying() && s->clip) playing[s->playId()] = s;
    // Ended voices go first, so their channels can be taken by new ones in this same call. A
    // source that comes back with another play id loses its old voice here and gets a new one
    // below.
    for (auto it = voices.begin(); it != voices.end();) {
        if (playing.count(it->first)) {
            ++it;
            continue;
        }
        // The test matters: to the mixer, channel -1 means every channel, one-shots included.
        if (it->second.channel >= 0) Mix_HaltChannel(it->second.channel);
        it = voices.erase(it);
    }
    for (const auto& [id, source] : playing) {
        const int volume = source->mute ? 0 : MixerVolume(source->volume);
        if (auto it = voices.find(id); it != voices.end()) {
            // A volume of -1 only reads the current value.
            if (it->second.channel >= 0 && Mix_Volume(it->second.channel, -1) != volume) Mix_Volume(it->second.channel, volume);
            continue;
        }
        Voice voice{source->clip->name, -1, source->loop};
        const std::string path = source->clip->path.empty() ? PathOf(voice.clip) : source->clip->path;
        Mix_Chunk* chunk = voice.loop ? LoadLoop(voice.clip, path) : Load(voice.clip);
        const int channel = chunk ? FreeClipChannel() : -1;
        // The prefix keeps this warning apart from the missing-file entries, which share the set
        // under the bare name.
        if (chunk && channel < 0 && reported.insert("channels:" + voice.clip).second)
            Log::Warning("no channel left for the sound " + voice.clip + ": skipped");
        if (channel >= 0 && Mix_PlayChannel(channel, chunk, voice.loop ? -1 : 0) == channel) {
            voice.channel = channel;
            Mix_Volume(channel, volume);
            if (pausedNow) Mix_Pause(channel);
        }
        // Stored even when nothing plays, so a clip without a file or channel is not tried again
        // each frame. It stays silent for this play id, even if a channel comes free later.
        voices.emplace(id, std::move(voice));
    }
}

// Voices without a channel are left out. The mixer counts a paused channel as playing, so both
// flags can be true, while a clip that has run out shows `playing` false until its voice is
// erased.
std::vector<SoundPlayer::ClipVoice> SoundPlayer::ClipVoices() const {
    std::vector<ClipVoice> out;
    for (const auto& [id, v] : voices) {
        if (v.channel < 0) continue;
        out.push_back({v.clip, Mix_Volume(v.channel, -1), v.loop, Mix_Playing(v.channel) != 0, Mix_Paused(v.channel) != 0});
    }
    return out;
}

}  // namespace Engine
