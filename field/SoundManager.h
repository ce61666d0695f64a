#pragma once
// Numbered sound effects: 0 menu opens, 1 menu closes, 2 a building levels up, 3 the bag is
// emptied, 4 an item is taken by a tap.
#include <memory>
#include <vector>

#include "app/Singleton.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"

namespace Velbrook {

class SoundManager : public Singleton<SoundManager> {
public:
    Engine::Handle<Engine::AudioSource> seSource;                 // set in the scene
    std::vector<std::shared_ptr<const Engine::AudioClip>> seList;  // set in the scene

    // Plays the clip once, over whatever is playing; an index outside the list plays nothing.
    void PlaySE(int index);
};

}  // namespace Velbrook
