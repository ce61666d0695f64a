#pragma once
// Resources by path: text assets (registered, or files under the content folder), object
// templates and sprite lists registered by content code. Paths use "/" and no extension.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/Sprite.h"

namespace Engine {

class GameObject;
class Scene;

class Resources {
public:
    Resources();
    ~Resources();

    void SetContentRoot(std::string folder) { contentRoot = std::move(folder); }
    const std::string& ContentRoot() const { return contentRoot; }

    // A registered text, else the file <content root>/<path> (tried as is, then with .txt, .csv).
    Result<std::string> LoadText(const std::string& path) const;
    void RegisterText(const std::string& path, std::string text) { texts[path] = std::move(text); }

    // A new template object under the path, outside every scene (no lifecycle calls); content
    // code adds its components and children. Replaces an earlier template of that path.
    GameObject* CreateTemplate(const std::string& path, const std::string& name);
    // Null when none was registered.
    GameObject* LoadTemplate(const std::string& path) const;

    // Sprites of a folder; a sprite's own path is folder + "/" + its name.
    void RegisterSprites(const std::string& folder, std::vector<Sprite> sprites);
    std::vector<Sprite> LoadAllSprites(const std::string& folder) const;
    const Sprite* LoadSprite(const std::string& path) const;

private:
    std::string contentRoot;
    std::map<std::string, std::string> texts;
    std::map<std::string, GameObject*> templates;
    std::unique_ptr<Scene> templateScene;
    std::map<std::string, std::vector<Sprite>> sprites;
};

}  // namespace Engine
