#include "field/SoundManager.h"

namespace Velbrook {

void SoundManager::PlaySE(int index) {
    if (index < 0 || index >= static_cast<int>(seList.size()) || !seSource) return;
    seSource->PlayOneShot(seList[static_cast<size_t>(index)]);
}

}  // namespace Velbrook
