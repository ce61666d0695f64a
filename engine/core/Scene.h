#pragma once
// A scene: a named set of game objects, built by a registered builder and loaded through the
// runtime (Runtime::LoadSceneAsync).
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class GameObject;

enum class LoadSceneMode { Single, Additive };

// The handle of an asynchronous scene load or unload.
// While allowSceneActivation is false a finished load waits (progress 0.9) and isDone stays false;
// isDone becomes true in the frame the scene is activated (or the unload completes).
class AsyncOperation {
public:
    bool isDone = false;
    bool allowSceneActivation = true;
    float progress = 0;
};

class Scene {
public:
    explicit Scene(std::string name) : name(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string name;
    bool isLoaded() const { return state == State::Loaded; }
    // Roots in creation order.
    std::vector<GameObject*> GetRootGameObjects() const;
    // Every object, parents before children, siblings in order.
    std::vector<GameObject*> HierarchyOrder() const;
    size_t ObjectCount() const { return objects.size(); }

private:
    friend class Runtime;
    friend class GameObject;
    friend class Resources;
    enum class State { Building, Loaded, Detached };
    void Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Release(GameObject* object);

    std::vector<std::unique_ptr<GameObject>> objects;
    State state = State::Building;
};

}  // namespace Engine
