/*
 * Turns a list of wished icons into sprite records without decoding a picture: each record gets
 * its name, colour and size, and a file path only where a file was found. The result matches the
 * wishes index for index, since a missing file still yields a sprite.
 */
#include "content/Icons.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace Velbrook::Content {

std::vector<Engine::Sprite> LoadIcons(const Engine::Resources& resources, const std::string& folder,
                                      const std::vector<IconWish>& wishes, const std::string& what) {
    const std::filesystem::path dir = std::filesystem::path(resources.ContentRoot()) / folder;
    std::vector<Engine::Sprite> icons;
    int missing = 0;
    for (const IconWish& wish : wishes) {
        Engine::Sprite s;
        s.name = wish.name;
        s.rgba = wish.rgba;
        s.width = s.height = 128;
        const std::filesystem::path file = dir / (wish.name + ".png");
        std::error_code ec;
        // An empty root would turn the folder into a path relative to the working directory, so it
        // counts as missing. The error_code overload reports a failed lookup as false instead of
        // throwing.
        if (!resources.ContentRoot().empty() && std::filesystem::is_regular_file(file, ec))
            s.imagePath = file.string();
        else
            ++missing;
        icons.push_back(std::move(s));
    }
    if (missing > 0)
        Engine::Log::Warning(std::to_string(missing) + " of the " + std::to_string(wishes.size()) + " " + what +
                             " are missing from " + dir.string() + ": those show in a flat colour");
    return icons;
}

}  // namespace Velbrook::Content
