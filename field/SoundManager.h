#pragma once
// The game's sound: numbered effects on one source, the background music looping on another,
// both at the player's volumes.
//
// Effects, by number (content/Sounds/generate_sounds.py makes their files):
//   0 a menu opens                       5 a tap shakes a tree
//   1 a menu closes                      6 the lottery machine plays a draw
//   2 a building levels up               7 a small button is pressed (the sound settings)
//   3 the bag goes into the collection   8 the character picks an item into the bag
//   4 a tap takes an item
//
// Volumes: two settings from 0 to 100, kept in the preferences store under SE_VOLUME and
// BGM_VOLUME (80 and 50 while never set; a stored value out of range is taken as the nearest
// end), read when the manager is created and written at every change. A setting gives its
// source the volume (setting / 100)², so that equal steps sound about equally far apart. The
// music starts at the first frame, at its volume.
#include <memory>
#include <vector>

#include "app/Singleton.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"

namespace Velbrook {

class SoundManager : public Singleton<SoundManager> {
public:
    static constexpr int kMenuOpen = 0, kMenuClose = 1, kLevelUp = 2, kBagReceive = 3, kItemGet = 4, kTreeShake = 5,
                         kGachaPlay = 6, kButtonTap = 7, kBagPick = 8;
    static inline const char* const kSeVolumeKey = "SE_VOLUME";
    static inline const char* const kBgmVolumeKey = "BGM_VOLUME";
    static constexpr int kDefaultSeVolume = 80, kDefaultBgmVolume = 50, kMaxVolume = 100;

    Engine::Handle<Engine::AudioSource> seSource;                 // set in the scene
    Engine::Handle<Engine::AudioSource> bgmSource;                // set in the scene: its clip loops
    std::vector<std::shared_ptr<const Engine::AudioClip>> seList;  // set in the scene, by number

    // Plays the clip once, over whatever is playing; an index outside the list plays nothing.
    void PlaySE(int index);

    int SeVolume() const { return seVolume; }
    int BgmVolume() const { return bgmVolume; }
    // Clamped to 0-100, applied at once and stored; a store that refuses keeps the old value
    // there (logged), while the new one holds for the session.
    void SetSeVolume(int volume);
    void SetBgmVolume(int volume);
    // A setting's source volume.
    static float Gain(int setting);

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void Apply();
    void Store(const char* key, int value);

    int seVolume = kDefaultSeVolume;
    int bgmVolume = kDefaultBgmVolume;
};

}  // namespace Velbrook
