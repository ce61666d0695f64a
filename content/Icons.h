#pragma once
// Menu icons: 128-pixel PNGs under the content root, drawn by the generators beside them. A
// missing file leaves its icon in a flat colour, so a broken checkout still plays.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Sprite.h"

namespace Velbrook::Content {

struct IconWish {
    std::string name;  // the sprite's name and the file's, without ".png"
    uint32_t rgba;     // shown when the file is missing
};

// One 128 x 128 sprite per wish, in order, its imagePath <content root>/<folder>/<name>.png when
// that file exists. Missing files are logged once for the whole set, naming `what`.
std::vector<Engine::Sprite> LoadIcons(const Engine::Resources& resources, const std::string& folder,
                                      const std::vector<IconWish>& wishes, const std::string& what);

}  // namespace Velbrook::Content
