#pragma once
// A sound by name. The headless build knows only its name and length; the front end loads the
// file at `path`. Shared by the sources that play it (std::shared_ptr<const AudioClip>).
#include <string>

namespace Engine {

struct AudioClip {
    std::string name;
    float length = 1;  // seconds
    std::string path;  // absolute, or empty
};

}  // namespace Engine
