#include "engine/front/sdl/SoundPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace Engine {

SoundPlayer::SoundPlayer() {
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Warning(std::string("no sound: the mixer does not open: ") + Mix_GetError());
        return;
    }
    Mix_AllocateChannels(16);
    opened = true;
}

SoundPlayer::~SoundPlayer() {
    if (!opened) return;
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : chunks)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
}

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

void SoundPlayer::PlayNew() {
    // Taken even when silent, so that a mixer opened later does not replay old starts.
    auto started = AudioSystem::Get().TakeNew();
    if (!opened) return;
    for (const PlayedSound& s : started) {
        if (s.volume <= 0) continue;
        Mix_Chunk* chunk = Load(s.clip);
        if (!chunk) continue;
        int channel = Mix_PlayChannel(-1, chunk, 0);
        if (channel >= 0) Mix_Volume(channel, static_cast<int>(std::clamp(s.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }
}

}  // namespace Engine
