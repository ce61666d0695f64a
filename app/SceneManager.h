#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/Singleton.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace Velbrook {

// Loads and unloads scenes and calls back when the engine reports the operation done.
class SceneManager : public Singleton<SceneManager> {
public:
    using Callback = std::function<void()>;

    void LoadScene(const std::string& scene, Callback callback, Engine::LoadSceneMode mode);
    // Loads with activation held back: the callback runs only once the caller has set
    // allowSceneActivation on the returned handle and the scene has been activated.
    std::shared_ptr<Engine::AsyncOperation> PreLoadScene(const std::string& scene, Callback callback,
                                                         Engine::LoadSceneMode mode);
    // The empty name does nothing at all (the callback is never called).
    void UnloadScene(const std::string& scene, Callback callback);

private:
    // Runs on this component: if it is destroyed first, the callback is never called.
    Engine::Routine WaitOperation(std::shared_ptr<Engine::AsyncOperation> operation, Callback callback);
};

}  // namespace Velbrook
