/*
 * Starts asynchronous scene operations on the current runtime and passes each to a routine that
 * waits for isDone before running the callback. A load the runtime refuses with null starts no
 * routine, so its callback never runs.
 */
#include "app/SceneManager.h"

#include "engine/core/Runtime.h"

namespace Velbrook {

void SceneManager::LoadScene(const std::string& scene, Callback callback, Engine::LoadSceneMode mode) {
    auto operation = Engine::Runtime::Current().LoadSceneAsync(scene, mode);
    if (!operation) return;
    StartRoutine(WaitOperation(operation, std::move(callback)));
}

std::shared_ptr<Engine::AsyncOperation> SceneManager::PreLoadScene(const std::string& scene, Callback callback,
                                                                   Engine::LoadSceneMode mode) {
    auto operation = Engine::Runtime::Current().LoadSceneAsync(scene, mode);
    if (!operation) return nullptr;
    // Cleared before the handle is returned, so activation waits for the caller.
    operation->allowSceneActivation = false;
    StartRoutine(WaitOperation(operation, std::move(callback)));
    return operation;
}

void SceneManager::UnloadScene(const std::string& scene, Callback callback) {
    if (scene.empty()) return;
    auto operation = Engine::Runtime::Current().UnloadSceneAsync(scene);
    StartRoutine(WaitOperation(operation, std::move(callback)));
}

// Both parameters are taken by value so that the coroutine frame owns them while suspended, after
// the caller has returned.
Engine::Routine SceneManager::WaitOperation(std::shared_ptr<Engine::AsyncOperation> operation, Callback callback) {
    auto done = [operation] { return operation->isDone; };
    co_await Engine::Wait::Until(done);
    if (callback) callback();
}

}  // namespace Velbrook
