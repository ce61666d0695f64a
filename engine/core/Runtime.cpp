/*
 * Drives the game world of one thread: it owns the scenes and their objects, advances them one
 * frame at a time, and resumes coroutines between the component callbacks. Loads, destructions and
 * routine starts go into lists that later steps of the frame work through, so callbacks can ask
 * for changes while a walk is under way. A scene passes from a pending entry through its builder
 * and load steps to activation, and its components get OnCreate only then. Destruction has two
 * stages: a flag that walks and searches respect at once, and a flush that calls OnDestroy and
 * frees the memory. A change of the trees must also move the hierarchy version, because the cached
 * component walk relies on it.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "engine/core/HierarchyVersion.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/front/headless/HeadlessCapture.h"
#include "engine/services/ScriptedAdService.h"

namespace Engine {

namespace {
thread_local Runtime* current = nullptr;
// Slack for comparing accumulated frame times with a wait's end, so that 420 frames of 1/60 s
// count as 7 s.
constexpr double kTimeSlack = 1e-9;
}  // namespace

// The task owns the root frame only. The handles in `stack` are borrowed: each awaited frame
// belongs to the Routine object inside the frame that awaits it, so a stack entry must not be
// destroyed on its own.
struct Runtime::Task {
    RoutineId id;
    Handle<Component> owner;
    Routine::Handle root;
    std::vector<Routine::Handle> stack;  // root first; the last one runs
    int64_t waitFrame = 0;               // frame in which the current wait began
    // Together with waitFrame this decides whether an end-of-frame wait may finish in the current
    // frame or must last until the next one.
    bool waitSetInEndPass = false;
    ~Task() {
        // Destroying the root frees the child frames it awaits, through their Routine temporaries.
        if (root) root.destroy();
    }
};

// One queued load or unload. `scene` stays null until the builder has run, and that null is how
// ProgressScenes knows that the builder is still to be called.
struct Runtime::PendingLoad {
    std::string name;
    LoadSceneMode mode = LoadSceneMode::Single;
    bool unload = false;
    double readyAt = 0;  // Time::realtimeSinceStartup
    int64_t startFrame = 0;
    std::shared_ptr<AsyncOperation> operation;
    std::unique_ptr<Scene> scene;  // built, waiting for activation
};

namespace {
// Null while no routine runs. The stop functions compare against it, because a coroutine frame
// must not be destroyed from inside its own execution.
thread_local Runtime::Task* runningTask = nullptr;
thread_local Routine::Handle pendingChild;
thread_local bool inEndOfFramePass = false;
}  // namespace

// Called from Routine::await_suspend while RunTask is inside resume(). The handle is only parked
// here; RunTask picks it up once the awaiting routine has suspended.
void PushChildRoutine(std::coroutine_handle<Routine::promise_type> child) { pendingChild = child; }

// Remembers the runtime that was current before, so that runtimes on one thread nest like a stack
// and the destructor can put the outer one back. Services left null by the caller get defaults
// here, which is why the accessors can dereference them without a check.
Runtime::Runtime(Services s) : services(std::move(s)), previousCurrent(current) {
    if (!services.clock) services.clock = std::make_unique<RealClock>();
    if (!services.random) services.random = std::make_unique<Random>();
    if (!services.uuids) services.uuids = std::make_unique<SystemUuids>();
    if (!services.preferences) services.preferences = NewMemoryPreferences();
    if (!services.ads) services.ads = std::make_unique<ScriptedAdService>();
    if (!services.capture) services.capture = std::make_unique<HeadlessCapture>(services.dataDir, 900, 1600);
    if (!services.share) services.share = std::make_unique<LogShareService>();
    current = this;
    HierarchyVersion::Changed();
    Time::Reset();
    auto keep = std::make_unique<Scene>("DontDestroyOnLoad");
    keep->state = Scene::State::Loaded;
    // The kept scene must be the first entry: the rest of the code takes loaded[0] for it without
    // a check, and counts ordinary scenes from index 1.
    loaded.push_back(std::move(keep));
}

Runtime::~Runtime() {
    // Frames may hold handles and touch components when destroyed: free them first.
    tasks.clear();
    pending.clear();
    // Scenes go in reverse load order, so the kept objects get OnDestroy last. Objects stay
    // allocated until every OnDestroy has run, and this runtime is still the current one during
    // those calls.
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
        for (GameObject* o : (*it)->HierarchyOrder())
            for (auto& c : o->components)
                if (c->created) {
                    // Cleared before the call, so that OnDestroy cannot reach the same component
                    // twice.
                    c->created = false;
                    c->OnDestroy();
                }
    }
    loaded.clear();
    systems.clear();
    current = previousCurrent;
    HierarchyVersion::Changed();
}

Runtime& Runtime::Current() {
    assert(current && "no runtime on this thread");
    return *current;
}
bool Runtime::HasCurrent() { return current != nullptr; }

// ---------------------------------------------------------------- scenes

void Runtime::RegisterScene(const std::string& name, SceneBuilder builder) { builders[name] = std::move(builder); }

// Only queues the load; the work happens in ProgressScenes. With a load time of 2 s and a request
// at real time 10, readyAt is 12. A scene without a set time gets 0 and is held back by startFrame
// alone: requested in frame 5, it is built in frame 6 at the earliest.
std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    if (!builders.count(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return nullptr;
    }
    auto p = std::make_unique<PendingLoad>();
    p->name = name;
    p->mode = mode;
    auto it = loadTimes.find(name);
    p->readyAt = Time::realtimeSinceStartup + (it == loadTimes.end() ? 0.0 : it->second);
    p->startFrame = Time::frameCount;
    p->operation = std::make_shared<AsyncOperation>();
    auto op = p->operation;
    pending.push_back(std::move(p));
    return op;
}

// The name is looked up when the entry is processed, not here. If no such scene is loaded by then,
// the operation still reports done, so a waiting routine does not hang.
std::shared_ptr<AsyncOperation> Runtime::UnloadSceneAsync(const std::string& name) {
    auto p = std::make_unique<PendingLoad>();
    p->name = name;
    p->unload = true;
    p->startFrame = Time::frameCount;
    p->operation = std::make_shared<AsyncOperation>();
    auto op = p->operation;
    pending.push_back(std::move(p));
    return op;
}

std::vector<Scene*> Runtime::LoadedScenes() const {
    std::vector<Scene*> out;
    // The kept objects' scene is searched after the others, like any scene loaded first.
    for (size_t i = 1; i < loaded.size(); ++i) out.push_back(loaded[i].get());
    out.push_back(loaded[0].get());
    return out;
}

// When a scene was loaded additively more than once, the one loaded first is found. The kept scene
// can be found by its name too.
Scene* Runtime::GetSceneByName(const std::string& name) const {
    for (const auto& s : loaded)
        if (s->name == name) return s.get();
    return nullptr;
}

Scene* Runtime::ActiveScene() const {
    // A scene under construction is not yet in `loaded`, so this check is what sends objects made
    // by a builder or a load step into it rather than into the scene on show.
    if (building) return building;
    return active ? active : loaded[0].get();
}

// Entries that are not ready are stepped over, so they do not block later ones. A finished entry
// is erased without advancing `i`, because the next entry slides into its place. The size is read
// anew on each turn, since builders and OnCreate may queue more.
void Runtime::ProgressScenes() {
    // A load takes at least one frame; loads complete in the order they were started.
    for (size_t i = 0; i < pending.size();) {
        // The reference outlives growth of `pending`, as the vector holds pointers and the entry
        // itself does not move when a builder queues another load.
        PendingLoad& p = *pending[i];
        if (p.unload) {
            if (Time::frameCount <= p.startFrame) {
                ++i;
                continue;
            }
            if (Scene* s = GetSceneByName(p.name)) UnloadScene(s);
            p.operation->progress = 1;
            p.operation->isDone = true;
            pending.erase(pending.begin() + static_cast<long>(i));
            continue;
        }
        if (!p.scene) {
            if (Time::frameCount <= p.startFrame || Time::realtimeSinceStartup + kTimeSlack < p.readyAt) {
                p.operation->progress = 0.5f;
                ++i;
                continue;
            }
            p.scene = std::make_unique<Scene>(p.name);
            // Set only around the builder call, so that ActiveScene answers with this scene while
            // it is being filled.
            building = p.scene.get();
            builders[p.name](*this, *p.scene);
            building = nullptr;
        }
        // Held back: one step a frame, so that whoever waits sees the progress; allowed: the
        // rest at once.
        if (RunLoadSteps(*p.scene, p.operation->allowSceneActivation ? SIZE_MAX : 1, *p.operation)) {
            ++i;
            continue;
        }
        p.operation->progress = 0.9f;
        if (!p.operation->allowSceneActivation) {
            ++i;
            continue;
        }
        // What is still needed is taken out of the entry before the erase destroys it. The entry
        // is gone before Activate runs OnCreate, which may itself change `pending`. The operation
        // is marked done only after those calls, so a waiter finds the scene's components created.
        auto op = p.operation;
        auto scene = std::move(p.scene);
        LoadSceneMode mode = p.mode;
        pending.erase(pending.begin() + static_cast<long>(i));
        Activate(std::move(scene), mode);
        op->progress = 1;
        op->isDone = true;
    }
}

// Shares the range from 0.5 to 0.9 out by weight. With two steps of weight 1 and 3, the first one
// done gives 0.5 + 0.4 * 1 / 4 = 0.6. A step that adds further steps raises the total, so progress
// can drop. Added steps also count towards the same run, because the size is read on each turn.
bool Runtime::RunLoadSteps(Scene& scene, size_t count, AsyncOperation& operation) {
    auto& steps = scene.loadSteps;
    for (size_t run = 0; run < count && scene.loadStepsDone < steps.size(); ++run) {
        building = &scene;
        // A step may add steps; it is taken out first so that the list may grow under it.
        auto step = std::move(steps[scene.loadStepsDone].run);
        step();
        ++scene.loadStepsDone;
        building = nullptr;
    }
    float total = 0, done = 0;
    for (size_t k = 0; k < steps.size(); ++k) {
        total += steps[k].weight;
        if (k < scene.loadStepsDone) done += steps[k].weight;
    }
    // 0.5 while the builder waited, 0.9 once built: the steps fill the room between.
    operation.progress = total > 0 ? 0.5f + 0.4f * done / total : 0.9f;
    return scene.loadStepsDone < steps.size();
}

// Until the scene's state is Loaded, CreateComponentsOf turns its objects away; the last line here
// makes up for that. The scene is listed and made active before OnCreate runs, so that objects
// created in those calls land in it and searches find it.
void Runtime::Activate(std::unique_ptr<Scene> scene, LoadSceneMode mode) {
    if (mode == LoadSceneMode::Single) {
        while (loaded.size() > 1) UnloadScene(loaded.back().get());
    }
    Scene* s = scene.get();
    s->state = Scene::State::Loaded;
    HierarchyVersion::Changed();
    loaded.push_back(std::move(scene));
    active = s;
    Log::Info("scene " + s->name + " shown");
    for (GameObject* root : s->GetRootGameObjects()) CreateComponentsOf(root);
}

// Does not wait for the end of the frame: the flush runs at once and also frees whatever else was
// queued for destruction. It must therefore not be called during a component walk, whose snapshot
// would be left with freed pointers. The kept scene is never unloaded.
void Runtime::UnloadScene(Scene* scene) {
    if (scene == loaded[0].get()) return;
    for (GameObject* root : scene->GetRootGameObjects()) MarkDestroyed(root);
    FlushDestroyed();
    auto it = std::find_if(loaded.begin(), loaded.end(), [&](const auto& p) { return p.get() == scene; });
    if (it != loaded.end()) loaded.erase(it);
    HierarchyVersion::Changed();
    // Falls back to the most recently loaded scene that remains. With none left it becomes null,
    // and ActiveScene then answers with the kept scene.
    if (active == scene) active = loaded.size() > 1 ? loaded.back().get() : nullptr;
}

// ---------------------------------------------------------------- objects

GameObject* Runtime::CreateObject(const std::string& name, Transform* parent) {
    // A child joins the scene of its parent, which need not be the active one. Without a parent,
    // or with a parent that is in no scene, the active scene takes it.
    auto object = std::make_unique<GameObject>(name);
    GameObject* raw = object.get();
    Scene* target = parent && parent->gameObject()->scene() ? parent->gameObject()->scene() : ActiveScene();
    target->Adopt(std::move(object));
    if (parent) raw->transform().SetParent(parent, false);
    return raw;
}

GameObject* Runtime::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    // Every object of the copy gets an id chosen up front, so that handle copies made while the
    // components are cloned can already point at the copies.
    std::vector<const GameObject*> originals{&original};
    // The list grows while it is read, which gives the tree level by level. For A with children B
    // and C, and D under B, the order is A, B, C, D: parents come before children and siblings
    // keep their order.
    for (size_t i = 0; i < originals.size(); ++i)
        for (Transform* c : originals[i]->transform().children()) originals.push_back(c->gameObject());

    // The ids carry no key, so their order matters: the object first, then its components, as the
    // copying loop below creates them. An object with two components takes three ids. Both loops
    // must skip the same components, or the ids would shift against `remap`.
    std::vector<ObjectId> ids;
    std::vector<std::pair<ObjectId, ObjectId>> remap;
    for (const GameObject* o : originals) {
        ids.push_back(ObjectRegistry::Allocate());
        remap.emplace_back(o->GetInstanceID(), ids.back());
        for (const auto& c : o->components) {
            if (c->IsDestroying()) continue;
            ids.push_back(ObjectRegistry::Allocate());
            remap.emplace_back(c->GetInstanceID(), ids.back());
        }
    }

    std::vector<std::unique_ptr<GameObject>> copies;
    {
        ReservedIdScope reserve(&ids);
        HandleRemap::Scope mapping(&remap);
        for (const GameObject* o : originals) {
            auto copy = std::make_unique<GameObject>(o->name);
            copy->tag = o->tag;
            copy->layer = o->layer;
            copy->active = o->active;
            copy->transformData.localPosition = o->transformData.localPosition;
            copy->transformData.localRotation = o->transformData.localRotation;
            copy->transformData.localScale = o->transformData.localScale;
            for (const auto& c : o->components) {
                if (c->IsDestroying()) continue;
                auto clone = c->Clone();
                clone->owner = copy.get();
                copy->components.push_back(std::move(clone));
            }
            copies.push_back(std::move(copy));
        }
    }
    // Rebuild the hierarchy: originals[i] -> copies[i].
    for (size_t i = 1; i < originals.size(); ++i) {
        const Transform* op = originals[i]->transform().parent();
        // The parent is always found, since every entry after the first was added as a child of an
        // earlier one. Its index in `originals` is also the index of its copy.
        size_t pi = static_cast<size_t>(std::find(originals.begin(), originals.end(), op->gameObject()) - originals.begin());
        copies[i]->transformData.parentTransform = &copies[pi]->transformData;
        copies[pi]->transformData.childList.push_back(&copies[i]->transformData);
    }
    GameObject* root = copies[0].get();
    // The fields copied above are relative to the original's parent. If the original sits at (1,
    // 0, 0) under an unrotated, unscaled parent at (5, 0, 0), a copy without a parent is put at
    // (6, 0, 0). A copy that gets a parent without keeping its world position stays at (1, 0, 0)
    // relative to the new one.
    if (!parent || worldPositionStays) {
        root->transformData.localPosition = original.transform().position();
        root->transformData.localRotation = original.transform().rotation();
        root->transformData.localScale = original.transform().lossyScale();
    }
    Scene* target = parent && parent->gameObject()->scene() ? parent->gameObject()->scene() : ActiveScene();
    // Adoption has to come before CreateComponentsOf, which ignores objects without a loaded
    // scene. Copies made while a scene is being built therefore get their OnCreate when that scene
    // is activated.
    for (auto& c : copies) target->Adopt(std::move(c));
    if (parent) root->transformData.SetParent(parent, worldPositionStays);
    CreateComponentsOf(root);
    return root;
}

// Can be called repeatedly on the same tree: components already created are passed over. Parents
// come before children, and an inactive object holds back its whole subtree until a later call
// finds it active.
void Runtime::CreateComponentsOf(GameObject* object) {
    if (!object || object->IsDestroying() || !object->ownerScene || !object->ownerScene->isLoaded()) return;
    if (!object->activeInHierarchy()) return;
    // By index: OnCreate may add components to this object.
    for (size_t i = 0; i < object->components.size(); ++i) {
        Component* c = object->components[i].get();
        if (c->created || c->IsDestroying()) continue;
        // Set before the call, because OnCreate may lead back here for the same object and must
        // not run twice.
        c->created = true;
        c->OnCreate();
        // OnCreate may have destroyed or deactivated its own object; the remaining components and
        // the children are then left uncreated.
        if (object->IsDestroying() || !object->activeInHierarchy()) return;
    }
    // A copy of the list, since OnCreate of a child may add, remove or move children.
    std::vector<Transform*> children = object->transformData.children();
    for (Transform* child : children) CreateComponentsOf(child->gameObject());
}

// Flags the whole subtree but queues only its top, as FreeObjectTree takes the children along. If
// a child was destroyed earlier in the frame, it is queued ahead of its parent and unlinked first,
// so the parent's turn no longer meets it.
void Runtime::MarkDestroyed(GameObject* object) {
    if (object->destroying) return;
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroying = true;
        for (auto& c : o->components) c->destroying = true;
        for (Transform* c : o->transformData.children()) stack.push_back(c->gameObject());
    }
    destroyedObjects.push_back(object);
    HierarchyVersion::Changed();
}

void Runtime::Destroy(GameObject* object) {
    if (!object) return;
    MarkDestroyed(object);
}

void Runtime::Destroy(Component* component) {
    // A component whose object is already marked has this flag set as well, so it is not queued a
    // second time.
    if (!component || component->destroying) return;
    component->destroying = true;
    destroyedComponents.push_back(component);
    HierarchyVersion::Changed();
}

// Moves the whole tree, whichever of its objects was passed, because a hierarchy must not be split
// between scenes. Only ownership changes hands: the objects stay at their addresses and the parent
// links are untouched.
void Runtime::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject* root = object;
    while (root->transform().parent()) root = root->transform().parent()->gameObject();
    Scene* keep = loaded[0].get();
    if (root->ownerScene == keep) return;
    std::vector<GameObject*> subtree{root};
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Transform* c : subtree[i]->transformData.children()) subtree.push_back(c->gameObject());
    for (GameObject* o : subtree) {
        if (!o->ownerScene) continue;
        auto owned = o->ownerScene->Release(o);
        if (owned) keep->Adopt(std::move(owned));
    }
}

// Works in three passes: OnDestroy for the whole subtree while it is still linked, then the cut
// from the parent, then the release of each object. Freeing within the first pass would let a
// later OnDestroy meet a parent or sibling that is already gone.
void Runtime::FreeObjectTree(GameObject* object) {
    std::vector<GameObject*> subtree{object};
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Transform* c : subtree[i]->transformData.children()) subtree.push_back(c->gameObject());
    for (GameObject* o : subtree)
        for (auto& c : o->components)
            if (c->created) {
                c->created = false;
                c->OnDestroy();
            }
    // Only the top object can have a parent that survives, so only that parent's child list needs
    // cleaning.
    if (Transform* p = object->transformData.parentTransform) {
        auto& siblings = p->childList;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object->transformData), siblings.end());
        object->transformData.parentTransform = nullptr;
    }
    for (GameObject* o : subtree) {
        o->transformData.childList.clear();
        o->transformData.parentTransform = nullptr;
        Scene* s = o->ownerScene;
        auto owned = s ? s->Release(o) : nullptr;
        // `owned` frees the object here; an object of no scene is not ours to free.
    }
    // Unlinked even where no scene let it go (an object of no scene).
    HierarchyVersion::Changed();
}

void Runtime::FlushDestroyed() {
    // OnDestroy may destroy more: repeat until nothing is left.
    while (!destroyedObjects.empty() || !destroyedComponents.empty()) {
        // The list is moved out first, so that an OnDestroy which destroys more fills a fresh list
        // instead of changing the one being walked. The outer loop then picks up the additions.
        auto components = std::move(destroyedComponents);
        destroyedComponents.clear();
        for (Component* c : components) {
            GameObject* o = c->owner;
            if (o->destroying) continue;  // freed with its object below
            if (c->created) {
                c->created = false;
                c->OnDestroy();
            }
            auto& list = o->components;
            list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; }), list.end());
            // The cached walk holds raw pointers. Without this call the next frame could visit the
            // component just freed.
            HierarchyVersion::Changed();
        }
        auto objects = std::move(destroyedObjects);
        destroyedObjects.clear();
        for (GameObject* o : objects) FreeObjectTree(o);
    }
}

// Inactive objects are not found. With several matches the first in hierarchy order wins, and the
// kept scene is searched last.
GameObject* Runtime::FindWithTag(const std::string& tag) const {
    for (Scene* s : LoadedScenes())
        for (GameObject* o : s->HierarchyOrder())
            if (!o->IsDestroying() && o->activeInHierarchy() && o->tag == tag) return o;
    return nullptr;
}

GameObject* Runtime::Find(const std::string& name) const {
    for (Scene* s : LoadedScenes())
        for (GameObject* o : s->HierarchyOrder())
            if (!o->IsDestroying() && o->activeInHierarchy() && o->name == name) return o;
    return nullptr;
}

// ---------------------------------------------------------------- frames

template <class F>
void Runtime::ForEachLiveComponent(F&& f) {
    // The walk over the trees is kept while they keep their shape (active flags included): most
    // frames change none of it, and the scenes hold a few thousand objects, mostly model parts.
    const uint64_t version = HierarchyVersion::Current();
    if (liveVersion != version) {
        liveComponents.clear();
        for (Scene* s : LoadedScenes())
            for (GameObject* o : s->HierarchyOrder())
                if (!o->destroying && o->activeInHierarchy())
                    for (auto& c : o->components) liveComponents.push_back(c.get());
        // Stores the count read before the walk, so a change made in between leaves the two
        // unequal and forces a rebuild.
        liveVersion = version;
    }
    // A copy: a callback may start another walk, which would build the kept one afresh. Nothing is
    // freed before the end of the frame, so its pointers stay valid; the checks below see objects
    // deactivated or destroyed earlier in the same walk (while the count stands, every object in
    // it is still active in the hierarchy).
    std::vector<Component*> snapshot = liveComponents;
    for (Component* c : snapshot)
        if (!c->destroying && !c->owner->destroying &&
            (HierarchyVersion::Current() == version || c->owner->activeInHierarchy()))
            f(c);
}

// Game time and real time part here: a 0.02 s frame at time scale 0.5 adds 0.01 s to game time and
// 0.02 s to real time. At scale 0 game-time waits stand still, while frame-based and real-time
// waits go on. Negative input counts as zero, so it cannot turn the clocks back.
void Runtime::Frame(double realSeconds) {
    if (realSeconds < 0) realSeconds = 0;
    Time::unscaledDeltaTime = realSeconds;
    Time::deltaTime = realSeconds * Time::timeScale;
    Time::time += Time::deltaTime;
    Time::realtimeSinceStartup += realSeconds;
    ++Time::frameCount;

    queue.Drain();
    ProgressScenes();
    // A separate walk, so that every OnStart of this pass comes before the first OnUpdate. A
    // component created later in the frame is not yet started, so its updates begin in the next
    // frame. A disabled component gets OnStart once it has been enabled.
    ForEachLiveComponent([](Component* c) {
        if (c->created && !c->started && c->enabled) {
            c->started = true;
            c->OnStart();
        }
    });
    // By index: a system's step may ask for another system.
    for (size_t i = 0; i < systems.size(); ++i) systems[i].second->BeforeUpdate();
    ForEachLiveComponent([](Component* c) {
        if (c->started && c->enabled) c->OnUpdate();
    });
    StepRoutines(false);
    for (size_t i = 0; i < systems.size(); ++i) systems[i].second->AfterUpdate();
    ForEachLiveComponent([](Component* c) {
        if (c->started && c->enabled) c->OnLateUpdate();
    });
    StepRoutines(true);
    // Must stay last: the walks and routine steps above rely on destroyed objects still being in
    // memory.
    FlushDestroyed();
}

// Records the flag and tells created components, disabled ones included. Frame does not read the
// flag, and a repeated call with the same value sends OnPause again.
void Runtime::SetPaused(bool value) {
    paused = value;
    ForEachLiveComponent([value](Component* c) {
        if (c->created) c->OnPause(value);
    });
}

// ---------------------------------------------------------------- routines

RoutineId Runtime::StartRoutine(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto task = std::make_unique<Task>();
    task->id = RoutineId{nextRoutineId++};
    task->owner = Handle<Component>(owner);
    task->root = h;
    task->stack.push_back(h);
    Task& t = *task;
    tasks.push_back(std::move(task));
    RoutineId id = t.id;
    // NOTE: `t` may be gone after RunTask if the routine stopped itself; only the id is used.
    if (!RunTask(t)) StopRoutine(id);
    return id;
}

// Ids count up from 1 and are not handed out again, so a stale or zero id matches nothing. A
// stopped task leaves a null slot rather than being erased, because StepRoutines may be walking
// the list by index.
void Runtime::StopRoutine(RoutineId id) {
    for (auto& t : tasks)
        if (t && t->id.value == id.value) {
            if (runningTask == t.get()) {
                // A routine that stops itself is freed once it has suspended.
                t->owner = nullptr;
                return;
            }
            t.reset();
        }
}

void Runtime::StopRoutines(const Component* owner) {
    for (auto& t : tasks)
        if (t && t->owner.Get() == owner) {
            if (runningTask == t.get()) t->owner = nullptr;
            else t.reset();
        }
}

// Covers the routines of every component on this object, but not those of its children.
void Runtime::StopRoutines(const GameObject* object) {
    for (auto& t : tasks) {
        if (!t) continue;
        Component* c = t->owner.Get();
        if (c && c->owner == object) {
            if (runningTask == t.get()) t->owner = nullptr;
            else t.reset();
        }
    }
}

// Runs the task until its innermost routine waits. False when the task has ended.
bool Runtime::RunTask(Task& task) {
    // Saved and restored because a routine may start another one, which nests a second RunTask
    // inside the resume below.
    Task* previous = runningTask;
    runningTask = &task;
    bool alive = true;
    while (true) {
        // Example: `outer` awaits `inner`, so the stack becomes [outer, inner] and `inner` runs
        // until it waits. When a later step finishes it, it is popped and `outer` continues in the
        // same call. An empty stack means that the root has ended.
        if (task.stack.empty()) {
            alive = false;
            break;
        }
        Routine::Handle h = task.stack.back();
        pendingChild = {};
        h.resume();
        if (h.done()) {
            // An exception at any depth ends the whole task. It is logged here and not passed on
            // to the awaiting routines, so they cannot catch it.
            if (auto error = h.promise().error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    Log::Error(std::string("a routine failed: ") + e.what());
                } catch (...) {
                    Log::Error("a routine failed");
                }
                alive = false;
                break;
            }
            task.stack.pop_back();
            continue;  // the awaiting routine goes on at once
        }
        if (pendingChild) {
            task.stack.push_back(pendingChild);
            pendingChild = {};
            continue;
        }
        task.waitFrame = Time::frameCount;
        task.waitSetInEndPass = inEndOfFramePass;
        break;
    }
    runningTask = previous;
    return alive && task.owner;
}

// Runs twice a frame: the normal pass after OnUpdate and the end pass after OnLateUpdate. Finished
// tasks become null slots and are swept out at the end, so the indices hold while routines run.
void Runtime::StepRoutines(bool endOfFrame) {
    inEndOfFramePass = endOfFrame;
    // By index: routines started during the step are appended and wait for their own turn.
    size_t count = tasks.size();
    for (size_t i = 0; i < count; ++i) {
        // Fetched anew for each index, since a routine that starts another may make the vector
        // reallocate. The tasks themselves do not move.
        Task* t = tasks[i].get();
        if (!t) continue;
        Component* owner = t->owner.Get();
        // Whether the component is enabled is not tested: disabling it leaves its routines
        // running.
        if (!owner || owner->destroying || owner->owner->destroying || !owner->owner->activeInHierarchy()) {
            tasks[i].reset();
            continue;
        }
        // The innermost routine's wait decides; the ones below it on the stack are only waiting
        // for a child.
        const WaitState& w = t->stack.back().promise().wait;
        bool ready = false;
        switch (w.kind) {
            case WaitKind::EndOfFrame:
                // A wait begun in the normal pass of frame 10 ends in the end pass of frame 10;
                // one begun in that end pass ends in frame 11.
                ready = endOfFrame && (t->waitFrame < Time::frameCount || !t->waitSetInEndPass);
                break;
            case WaitKind::NextFrame:
                ready = !endOfFrame && t->waitFrame < Time::frameCount;
                break;
            case WaitKind::Until:
                // The condition is first tested in the frame after the wait began, even if it
                // already holds. An empty condition is never met.
                ready = !endOfFrame && t->waitFrame < Time::frameCount && w.condition && w.condition();
                break;
            case WaitKind::GameSeconds:
                // There is no frame check, unlike above: a zero-second wait begun in OnUpdate can
                // end in the routine pass of the same frame.
                ready = !endOfFrame && Time::time + kTimeSlack >= w.until;
                break;
            case WaitKind::RealSeconds:
                ready = !endOfFrame && Time::realtimeSinceStartup + kTimeSlack >= w.until;
                break;
            case WaitKind::None:
            case WaitKind::Child:
                ready = !endOfFrame;
                break;
        }
        if (!ready) continue;
        if (!RunTask(*t)) tasks[i].reset();
    }
    inEndOfFramePass = false;
    tasks.erase(std::remove(tasks.begin(), tasks.end(), nullptr), tasks.end());
}

}  // namespace Engine
