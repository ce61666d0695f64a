#pragma once
// A scene: a named set of game objects, built by a registered builder and loaded through the
// runtime (Runtime::LoadSceneAsync).
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class GameObject;

enum class LoadSceneMode { Single, Additive };

// The handle of an asynchronous scene load or unload.
// While allowSceneActivation is false a finished load waits (progress 0.9) and isDone stays false;
// isDone becomes true in the frame the scene is activated (or the unload completes). A scene built
// in steps (Scene::AddLoadStep) and held back runs one step a frame, its progress rising from 0.5
// towards 0.9 with the steps done, so a loading screen shows how far the build has come.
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

    // For builders: a part of the build run after the builder returns, in the order added, while
    // the scene is still being built (new root objects go into it). A load whose activation is
    // allowed runs them all in the frame the builder runs, as one build; a held-back load runs one
    // a frame. `weight` is the step's share of the progress, in any unit (the time it takes).
    void AddLoadStep(std::function<void()> step, float weight = 1);

private:
    friend class Runtime;
    friend class GameObject;
    friend class Resources;
    enum class State { Building, Loaded, Detached };
    void Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Release(GameObject* object);

    std::vector<std::unique_ptr<GameObject>> objects;
    State state = State::Building;
    struct LoadStep {
        std::function<void()> run;
        float weight;
    };
    std::vector<LoadStep> loadSteps;
    size_t loadStepsDone = 0;
};

}  // namespace Engine
