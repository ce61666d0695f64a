/*
 * Serves content by path from maps filled through registration, with text alone falling back to
 * files on disk. A missing text yields an error with a message, a missing template or single
 * sprite yields null, and an unknown sprite folder yields an empty list. The template scene owns
 * the template objects, while the path map holds plain pointers to them.
 */
#include "engine/core/Resources.h"

#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace Engine {

Resources::Resources() : templateScene(std::make_unique<Scene>("(templates)")) {
    templateScene->state = Scene::State::Detached;
}
// Defined here because destroying the unique_ptr needs the full Scene type, which the header only
// declares.
Resources::~Resources() = default;

Result<std::string> Resources::LoadText(const std::string& path) const {
    if (auto it = texts.find(path); it != texts.end()) return it->second;
    // Rejects two dots anywhere, even inside a file name such as "a..b". Registered texts were
    // already looked up above, so this limits file access only.
    if (path.find("..") != std::string::npos) return Fail("text resource path may not leave the content folder: " + path);
    // For "data/items" this tries data/items, data/items.txt and data/items.csv, and the first
    // that opens wins. Binary mode keeps line endings as stored.
    for (const char* ext : {"", ".txt", ".csv"}) {
        std::ifstream in(contentRoot + "/" + path + ext, std::ios::binary);
        if (!in) continue;
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    return Fail("text resource not found: " + path);
}

GameObject* Resources::CreateTemplate(const std::string& path, const std::string& name) {
    if (auto it = templates.find(path); it != templates.end()) {
        // The old template tree stays owned by the template scene; it is only no longer found.
        templates.erase(it);
    }
    auto object = std::make_unique<GameObject>(name);
    // Taken before the move, which leaves the unique_ptr empty.
    GameObject* raw = object.get();
    templateScene->Adopt(std::move(object));
    templates[path] = raw;
    return raw;
}

GameObject* Resources::LoadTemplate(const std::string& path) const {
    auto it = templates.find(path);
    return it == templates.end() ? nullptr : it->second;
}

void Resources::RegisterSprites(const std::string& folder, std::vector<Sprite> list) {
    // Replacing a folder's list destroys the old sprites, so pointers that LoadSprite returned for
    // that folder are no longer valid.
    sprites[folder] = std::move(list);
}

std::vector<Sprite> Resources::LoadAllSprites(const std::string& folder) const {
    auto it = sprites.find(folder);
    return it == sprites.end() ? std::vector<Sprite>{} : it->second;
}

const Sprite* Resources::LoadSprite(const std::string& path) const {
    // Splits at the last slash: "ui/icons/coin" means sprite "coin" in folder "ui/icons". If names
    // repeat within a folder, the first one is returned.
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return nullptr;
    auto it = sprites.find(path.substr(0, slash));
    if (it == sprites.end()) return nullptr;
    const std::string name = path.substr(slash + 1);
    for (const Sprite& s : it->second)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace Engine
