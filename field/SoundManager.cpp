/*
 * Holds the two volume settings and passes them on as gains to the effect and music sources.
 * Creation loads them from the preferences; a later change is clamped, applied and only then
 * stored, so the sound follows even when the write is refused.
 */
#include "field/SoundManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Velbrook {

namespace {

// Clamping happens in 64 bits before the cast, so a number too large for an int ends at 100
// instead of wrapping.
int Clamp(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, SoundManager::kMaxVolume)); }

}  // namespace

float SoundManager::Gain(int setting) {
    // The cast comes first, as integer division would give 0 below 100. Setting 50 yields 0.5 and
    // a gain of 0.25.
    const float f = static_cast<float>(std::clamp(setting, 0, kMaxVolume)) / kMaxVolume;
    return f * f;
}

void SoundManager::OnCreate() {
    // A volume costs nothing to lose: an unreadable store gives the defaults.
    Engine::PreferencesStore& prefs = Engine::Runtime::Current().preferences();
    seVolume = Clamp(prefs.GetInt(kSeVolumeKey, kDefaultSeVolume));
    bgmVolume = Clamp(prefs.GetInt(kBgmVolumeKey, kDefaultBgmVolume));
    Apply();
}

void SoundManager::OnStart() {
    Apply();
    if (bgmSource && bgmSource->clip && !bgmSource->clipPlaying()) {
        bgmSource->loop = true;
        bgmSource->Play();
    }
}

void SoundManager::Apply() {
    if (seSource) seSource->volume = Gain(seVolume);
    if (bgmSource) bgmSource->volume = Gain(bgmVolume);
}

void SoundManager::Store(const char* key, int value) {
    Engine::PreferencesStore& prefs = Engine::Runtime::Current().preferences();
    if (prefs.SetInt(key, value) != Engine::WriteStatus::Ok)
        Engine::Log::Warning(std::string("the volume ") + key + " was not kept: " + prefs.refusal());
}

void SoundManager::SetSeVolume(int volume) {
    const int v = Clamp(volume);
    // The clamped value is compared, so asking for 120 while at 100 writes nothing.
    if (v == seVolume) return;
    seVolume = v;
    Apply();
    Store(kSeVolumeKey, v);
}

void SoundManager::SetBgmVolume(int volume) {
    const int v = Clamp(volume);
    if (v == bgmVolume) return;
    bgmVolume = v;
    Apply();
    Store(kBgmVolumeKey, v);
}

void SoundManager::PlaySE(int index) {
    if (index < 0 || index >= static_cast<int>(seList.size()) || !seSource) return;
    seSource->PlayOneShot(seList[static_cast<size_t>(index)]);
}

}  // namespace Velbrook
