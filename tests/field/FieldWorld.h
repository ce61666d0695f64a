/*
 * Builds a scene in a headless runtime and steps it once, so that a test begins with its objects
 * already started. The constructor registers the item table and pictures, then a scene callback
 * that creates the managers, publishes two pointers for the helpers, runs the test's own callback
 * and clears the pointers again. Most helpers need just the runtime and also work on a running
 * scene; AddCamera writes through the published game manager and so belongs inside the callback.
 * The accessors search the scene or the player data anew on every call, so they show the state
 * after the latest step.
 */
#pragma once
// A small field for the field rules: the game manager with its item table, the ore works at the
// origin (reach 9.2 m at level 1), and whatever areas and items a test places.
#include <functional>
#include <memory>

#include "camp/CampManager.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/PhysicsRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "field/CameraManager.h"
#include "field/EffectManager.h"
#include "field/InputObjectSender.h"
#include "field/InputScreen.h"
#include "field/RectRaycast.h"
#include "engine/front/headless/HeadlessFront.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "field/ItemArea.h"
#include "field/ItemSprite.h"
#include "game/GameManager.h"

namespace FieldTests {

// The game manager of the field being built, for the helpers that wire themselves to it.
inline Velbrook::GameManager* buildingGameManager = nullptr;
// Set only while the test's callback runs and null otherwise, so a test that needs it later must
// copy it inside the callback.
inline Velbrook::CampBace* buildingOre = nullptr;

struct FieldWorld {
    std::unique_ptr<Engine::Runtime> rt;
    // Built on a reference to the runtime, so it is declared after it: members are destroyed in
    // reverse order and the front goes first.
    std::unique_ptr<Engine::HeadlessFront> front;
    // Not owned: the clock is moved into the runtime's services, and this pointer, taken before
    // the move, lives no longer than the runtime.
    Engine::ScriptedClock* clock = nullptr;

    // `place` adds areas and items to the scene while it is built.
    explicit FieldWorld(std::function<void(Engine::Runtime&)> place, uint64_t seed = 3) {
        Engine::Services s;
        auto c = std::make_unique<Engine::ScriptedClock>(Engine::ParseLocal("2026-05-01T10:00:00").value());
        clock = c.get();
        s.clock = std::move(c);
        // A fixed seed makes the random draws repeat from run to run; a test can pass another one.
        s.random = std::make_unique<Engine::Random>(seed);
        rt = std::make_unique<Engine::Runtime>(std::move(s));
        front = std::make_unique<Engine::HeadlessFront>(*rt, clock);
        std::string table;
        // One line per id: id 7 becomes "7,1,i7,x,1,0,0".
        for (int id = 1; id <= 20; ++id) table += std::to_string(id) + ",1,i" + std::to_string(id) + ",x,1,0,0\n";
        rt->resources().RegisterText("Master/ItemMaster", table);
        std::vector<Engine::Sprite> pictures;
        for (int id = 1; id <= 10; ++id) {  // ids 11-20 have no picture
            Engine::Sprite p;
            p.name = "Item_" + std::to_string(id);
            pictures.push_back(p);
        }
        rt->resources().RegisterSprites("Items/Textures/Item", pictures);
        // The callback is captured by value because the runtime keeps this function after the
        // constructor's parameter is gone.
        rt->RegisterScene("field", [place](Engine::Runtime& r, Engine::Scene&) {
            auto* master = r.CreateObject("Master")->AddComponent<Velbrook::MasterManager>();
            auto* campRoot = r.CreateObject("Camp");
            auto* cm = campRoot->AddComponent<Velbrook::CampManager>();
            auto* ore = r.CreateObject("Oar", &campRoot->transform())->AddComponent<Velbrook::CampBace>();
            ore->type = Velbrook::CampType::Oar;
            ore->uniqueID = 3;
            auto* gm = r.CreateObject("GameManager")->AddComponent<Velbrook::GameManager>();
            gm->MasterManager = master;
            gm->CampManager = cm;
            buildingGameManager = gm;
            buildingOre = ore;
            // Runs after the managers are created and wired, because the test's callback may
            // attach its own objects to them through the two pointers.
            place(r);
            buildingGameManager = nullptr;
            buildingOre = nullptr;
        });
        rt->LoadSceneAsync("field", Engine::LoadSceneMode::Single);
        // The load is only requested above; this frame carries it out and starts the components,
        // so tests can read configured items straight after construction.
        front->Step(1.0 / 60);
    }

    Velbrook::GameManager& gm() { return *rt->FindObjectOfType<Velbrook::GameManager>(); }
    Velbrook::CampBace& ore() { return *gm().CampManager->GetOreCamp(); }
    Velbrook::ItemSprite& item(const std::string& name) { return *rt->Find(name)->GetComponent<Velbrook::ItemSprite>(); }
    // An id without an entry counts as 0, so callers need not know whether the player ever held
    // the item.
    int32_t Collected(int32_t id) {
        for (const auto& e : *gm().playerData->itemData)
            if (e->itemMaster->itemID == id) return e->num;
        return 0;
    }
    // Sums over all ids, for tests where the id is drawn at random from several.
    int32_t CollectedTotal() {
        int32_t n = 0;
        for (const auto& e : *gm().playerData->itemData) n += e->num;
        return n;
    }
};

// With the default preset of 0 the item has no id of its own and stays hidden unless an area or a
// later call gives it one.
inline Velbrook::ItemSprite* PlaceItem(Engine::Runtime& r, const std::string& name, Engine::Vector3 at, int32_t presetId = 0) {
    Engine::GameObject* o = r.CreateObject(name);
    o->transform().localPosition = at;
    o->AddComponent<Engine::SpriteRenderer>();
    auto* item = o->AddComponent<Velbrook::ItemSprite>();
    item->itemMasterID = presetId;
    return item;
}

inline Velbrook::ItemArea* PlaceArea(Engine::Runtime& r, const std::string& name, Engine::Vector3 at, float radius,
                                     int32_t priority, std::vector<int32_t> drops, float popTime) {
    Engine::GameObject* o = r.CreateObject(name);
    o->transform().localPosition = at;
    // The area's extent is given through the sphere's radius, not through a field of the area, so
    // the collider has to be there.
    o->AddComponent<Engine::SphereCollider>()->radius = radius;
    auto* area = o->AddComponent<Velbrook::ItemArea>();
    area->priority = priority;
    *area->dropList = std::move(drops);
    area->popTime = popTime;
    return area;
}

// The main camera looking down at the field, with the camera manager and a physics raycaster.
inline Engine::Camera* AddCamera(Engine::Runtime& r, Engine::Vector3 at, Engine::Vector3 euler = {45, 0, 0}) {
    Engine::GameObject* o = r.CreateObject("Main Camera");
    o->tag = "MainCamera";
    o->transform().localPosition = at;
    o->transform().SetLocalEulerAngles(euler);
    auto* cam = o->AddComponent<Engine::Camera>();
    o->AddComponent<Engine::PhysicsRaycaster>();
    auto* manager = r.CreateObject("CameraManager")->AddComponent<Velbrook::CameraManager>();
    manager->camera = cam;
    // The published pointer is null outside the scene callback, so this helper must be called from
    // within it.
    buildingGameManager->CameraManager = manager;
    return cam;
}

// A 100 m square of flat ground at height 0, walkable when `walkable`.
inline Engine::GameObject* AddGround(Engine::Runtime& r, bool walkable) {
    Engine::GameObject* g = r.CreateObject("Ground");
    auto plane = Engine::Mesh::Plane(100, 100);
    g->AddComponent<Engine::MeshCollider>()->sharedMesh = plane;
    g->AddComponent<Engine::MeshRenderer>()->mesh = plane;
    if (walkable) g->AddComponent<Engine::NavMeshSurface>();
    return g;
}

// The event system, a HUD canvas with a button in the top-left corner (pixels 0-200 across,
// 1400-1600 up), the gesture panel behind it, and the world picker.
inline void AddUi(Engine::Runtime& r) {
    r.CreateObject("EventSystem")->AddComponent<Engine::EventSystem>();
    Engine::GameObject* canvas = r.CreateObject("HUD");
    canvas->AddComponent<Engine::Canvas>();
    canvas->AddComponent<Engine::RectTransform>()->Stretch();
    canvas->AddComponent<Engine::GraphicRaycaster>();
    // Created before the button under the same canvas, which leaves the panel behind it.
    Engine::GameObject* panel = r.CreateObject("InputScreen", &canvas->transform());
    panel->AddComponent<Engine::RectTransform>()->Stretch();
    panel->AddComponent<Velbrook::RectRaycast>();
    panel->AddComponent<Velbrook::InputScreen>();
    Engine::GameObject* button = r.CreateObject("MenuButton", &canvas->transform());
    auto* rect = button->AddComponent<Engine::RectTransform>();
    // Anchor and pivot both sit at the top-left corner, so the rectangle grows right and down from
    // there: on a screen 1600 high, a size of 200 covers 1400 to 1600, and (100, 1500) is its
    // centre.
    rect->anchorMin = rect->anchorMax = {0, 1};
    rect->pivot = {0, 1};
    rect->sizeDelta = {200, 200};
    button->AddComponent<Engine::Image>();
    r.CreateObject("Picker")->AddComponent<Velbrook::InputObjectSender>();
}

// The effect manager with the catch and grow effects.
inline void AddEffects(Engine::Runtime& r) {
    Engine::GameObject* root = r.CreateObject("Effects");
    auto* effects = root->AddComponent<Velbrook::EffectManager>();
    effects->parent = root;
    for (const char* name : {"catch_effect", "grow_effect"}) effects->LoadObj.emplace_back(r.CreateObject(name, &root->transform()));
}

// Live copies of an effect in the scene.
inline int EffectCopies(Engine::Runtime& r, const std::string& name) {
    int n = 0;
    // The templates bear the same names as their copies but are inactive, so the activity test
    // leaves them out. Objects already marked for destruction are left out too, although they are
    // still in the hierarchy.
    for (Engine::Scene* s : r.LoadedScenes())
        for (Engine::GameObject* o : s->HierarchyOrder())
            if (o->name == name && o->activeSelf() && !o->IsDestroying()) ++n;
    return n;
}

}  // namespace FieldTests
