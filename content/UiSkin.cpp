/*
 * Turns the skin's JSON table into sprites in two stages: the entries are checked and gathered in
 * a local list, then handed to the resources in one call at the end. A malformed entry returns an
 * error before that call, so a half-read table is not registered. A picture absent from disk is
 * milder: its sprite still goes in, without an image path, and a warning is logged.
 */
#include "content/UiSkin.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace Velbrook::Content {

Engine::Result<size_t> RegisterUiSkin(Engine::Runtime& rt) {
    Engine::Resources& resources = rt.resources();
    const std::string tablePath = std::string(kUiSkinFolder) + "/skin.json";
    auto text = resources.LoadText(tablePath);
    if (!text) return Engine::Fail(text.error());
    // With exceptions off, a syntax error yields a discarded value, which the object test below
    // turns into a failure.
    const nlohmann::json table = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!table.is_object()) return Engine::Fail(tablePath + ": not a JSON object");
    const std::filesystem::path folder = std::filesystem::path(resources.ContentRoot()) / kUiSkinFolder;
    std::vector<Engine::Sprite> sprites;
    for (const auto& [name, entry] : table.items()) {
        const auto& size = entry.value("size", nlohmann::json());
        const auto& border = entry.value("border", nlohmann::json());
        // A missing key arrives here as null and fails the array test; zeros pass, so a picture
        // may have no border.
        auto whole = [](const nlohmann::json& list, size_t n) {
            if (!list.is_array() || list.size() != n) return false;
            for (const auto& v : list)
                if (!v.is_number_integer() || v.get<int>() < 0) return false;
            return true;
        };
        if (!whole(size, 2) || !whole(border, 4))
            return Engine::Fail(tablePath + ": \"" + name + "\" needs a \"size\" [w, h] and a \"border\" [l, b, r, t] in whole pixels");
        Engine::Sprite s;
        s.name = name;
        s.width = size[0].get<int>();
        s.height = size[1].get<int>();
        s.border = {border[0].get<int>(), border[1].get<int>(), border[2].get<int>(), border[3].get<int>()};
        // Opposite borders may meet but not overlap: a width of 32 takes 16 and 16, not 16 and 17.
        if (s.border.left + s.border.right > s.width || s.border.bottom + s.border.top > s.height)
            return Engine::Fail(tablePath + ": \"" + name + "\"'s border is wider than the picture");
        std::error_code ec;
        const std::filesystem::path file = folder / (name + ".png");
        if (std::filesystem::is_regular_file(file, ec))
            s.imagePath = file.string();
        else
            Engine::Log::Warning("the skin's " + file.string() + " is missing: it shows as a white rectangle");
        sprites.push_back(std::move(s));
    }
    // Counted before the move, after which the list's size can't be relied on.
    const size_t count = sprites.size();
    resources.RegisterSprites(kUiSkinFolder, std::move(sprites));
    return count;
}

}  // namespace Velbrook::Content
