#pragma once
// The runtime: scenes, objects, the frame loop, routines, resources and the device services.
//
// One frame (Frame(realSeconds)), in this order:
//   1. time advances (real time by realSeconds, game time by realSeconds × Time::timeScale);
//   2. the main-thread queue is drained (completions of worker threads);
//   3. scene loads and unloads progress; a load whose activation is allowed activates: in single
//      mode every loaded scene is unloaded first (OnDestroy for its objects) except the objects
//      kept with DontDestroyOnLoad, then OnCreate runs over the new scene in hierarchy order;
//   4. OnStart of every created component not yet started;
//   4b. BeforeUpdate of every engine system (touch input and the UI event system's pointer calls);
//   5. OnUpdate;  6. routine steps;
//   6b. AfterUpdate of every engine system (navigation agents, animators, particle systems, audio);
//   7. OnLateUpdate;  8. end-of-frame routine steps;
//   9. objects and components destroyed during the frame get OnDestroy and are freed.
// Objects are visited in scene load order, each scene in hierarchy order; engine systems in the
// order they were first asked for.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/services/AdService.h"
#include "engine/services/Clock.h"
#include "engine/services/MainThreadQueue.h"
#include "engine/services/PreferencesStore.h"
#include "engine/services/Random.h"
#include "engine/services/ScreenCapture.h"

namespace Engine {

struct Services {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Random> random;
    std::unique_ptr<Uuids> uuids;
    std::unique_ptr<PreferencesStore> preferences;
    std::unique_ptr<AdService> ads;  // none given: a scripted one with no placement ready
    std::unique_ptr<ScreenCapture> capture;  // none given: the headless one (a black picture)
    std::unique_ptr<ShareService> share;     // none given: the share goes to the log
    std::string dataDir;  // the profile's data folder
};

// The per-frame step and per-runtime state of an engine module (input, navigation, animation...).
// A module asks for its system with Runtime::System<T>() (T default-constructible, derived from
// EngineSystem); the runtime makes it on first use and frees it after every object, so a
// component's OnDestroy may still reach it.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeforeUpdate() {}  // frame step 4b
    virtual void AfterUpdate() {}   // frame step 6b
};

class Runtime {
public:
    using SceneBuilder = std::function<void(Runtime&, Scene&)>;

    explicit Runtime(Services services);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of this thread (the last one constructed and not yet destroyed).
    static Runtime& Current();
    static bool HasCurrent();

    // --- scenes
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const { return builders.count(name) > 0; }
    // Simulated loading time of a scene, in real seconds (default 0: ready the next frame).
    void SetSceneLoadTime(const std::string& name, double realSeconds) { loadTimes[name] = realSeconds; }
    // Null when no builder has that name (logged).
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
    std::vector<Scene*> LoadedScenes() const;
    Scene* GetSceneByName(const std::string& name) const;
    // The scene new root objects go to: the scene being built, else the last activated one.
    Scene* ActiveScene() const;

    // --- objects
    GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
    // A deep copy of `original` and its children with all their components. Handles inside the
    // copy that pointed into the original's tree point into the copy.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
    // NOTE: deferred: the object (with its children) or component is freed at the end of the frame.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DontDestroyOnLoad(GameObject* object);

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Scene* s : LoadedScenes())
            for (GameObject* o : s->HierarchyOrder())
                if (!o->IsDestroying() && (includeInactive || o->activeInHierarchy()))
                    if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Scene* s : LoadedScenes())
            for (GameObject* o : s->HierarchyOrder())
                if (!o->IsDestroying() && (includeInactive || o->activeInHierarchy()))
                    for (T* t : o->GetComponents<T>()) out.push_back(t);
        return out;
    }
    GameObject* FindWithTag(const std::string& tag) const;
    GameObject* Find(const std::string& name) const;

    // --- frames and application events
    void Frame(double realSeconds);
    void SetPaused(bool paused);
    bool IsPaused() const { return paused; }

    // --- routines (Component::StartRoutine forwards here)
    RoutineId StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutines(const Component* owner);
    void StopRoutines(const GameObject* object);
    size_t RoutineCount() const { return tasks.size(); }

    // --- services
    Resources& resources() { return resourceStore; }
    MainThreadQueue& mainThread() { return queue; }
    Clock& clock() { return *services.clock; }
    Random& random() { return *services.random; }
    Uuids& uuids() { return *services.uuids; }
    PreferencesStore& preferences() { return *services.preferences; }
    AdService& ads() { return *services.ads; }
    ScreenCapture& capture() { return *services.capture; }
    ShareService& share() { return *services.share; }
    // A front end that can read its picture back (or has a share sheet) puts its own in.
    void SetCapture(std::unique_ptr<ScreenCapture> capture) { services.capture = std::move(capture); }
    void SetShare(std::unique_ptr<ShareService> share) { services.share = std::move(share); }
    const std::string& dataDir() const { return services.dataDir; }

    // --- engine systems: made on first use, one per type, kept until the runtime ends
    template <class T>
    T& System() {
        for (auto& [type, system] : systems)
            if (type == std::type_index(typeid(T))) return static_cast<T&>(*system);
        systems.emplace_back(std::type_index(typeid(T)), std::make_unique<T>());
        return static_cast<T&>(*systems.back().second);
    }

    // Called by GameObject when an object is added, activated or attached to.
    void CreateComponentsOf(GameObject* object);

    struct Task;  // one started routine and the routines it awaits

private:
    struct PendingLoad;
    void ProgressScenes();
    void Activate(std::unique_ptr<Scene> scene, LoadSceneMode mode);
    // Runs up to `count` of the scene's pending load steps and sets the operation's progress;
    // true while steps are left.
    bool RunLoadSteps(Scene& scene, size_t count, AsyncOperation& operation);
    void UnloadScene(Scene* scene);
    void MarkDestroyed(GameObject* object);
    void FlushDestroyed();
    void FreeObjectTree(GameObject* object);
    void StepRoutines(bool endOfFrame);
    bool RunTask(Task& task);
    template <class F>
    void ForEachLiveComponent(F&& f);

    Services services;
    Resources resourceStore;
    MainThreadQueue queue;
    std::map<std::string, SceneBuilder> builders;
    std::map<std::string, double> loadTimes;
    std::vector<std::unique_ptr<Scene>> loaded;  // in load order; [0] is the DontDestroyOnLoad scene
    std::vector<std::unique_ptr<PendingLoad>> pending;
    Scene* building = nullptr;
    Scene* active = nullptr;
    std::vector<std::unique_ptr<Task>> tasks;
    uint64_t nextRoutineId = 1;
    std::vector<GameObject*> destroyedObjects;
    std::vector<Component*> destroyedComponents;
    // The components of every live object in hierarchy order, as of HierarchyVersion liveVersion
    // (0: none yet).
    std::vector<Component*> liveComponents;
    uint64_t liveVersion = 0;
    bool paused = false;
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems;
    Runtime* previousCurrent = nullptr;
};

// Shorthands for the current runtime.
inline void Destroy(GameObject* o) { Runtime::Current().Destroy(o); }
inline void Destroy(Component* c) { Runtime::Current().Destroy(c); }
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false) {
    return Runtime::Current().Instantiate(original, parent, worldPositionStays);
}

}  // namespace Engine
