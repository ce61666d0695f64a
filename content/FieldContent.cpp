#include "content/FieldContent.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "content/CharacterModel.h"
#include "content/FieldModels.h"
#include "content/ModelParts.h"
#include "content/SoundContent.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/PhysicsRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "field/CameraManager.h"
#include "field/EffectManager.h"
#include "field/CapsuleMachine.h"
#include "field/CharacterMotion.h"
#include "field/FieldObject.h"
#include "field/InputObjectSender.h"
#include "field/InputScreen.h"
#include "field/ModelTarget.h"
#include "field/PlayerControl.h"
#include "field/PlayerName.h"
#include "field/RectRaycast.h"
#include "field/SoundManager.h"
#include "field/ItemArea.h"
#include "field/ItemSprite.h"
#include "field/SettingLight.h"
#include "field/StableAspect.h"
#include "field/TreeShake.h"

namespace Velbrook::Content {

namespace {

constexpr int kItemCount = 320;
constexpr float kFieldSize = 200;  // metres, the flat ground around the camp

// Item ids of a type (1 plants, 2 minerals, 3 mushrooms and food, 4 creature traces,
// 5 things people left, 6 treasures) and rank range (1 common .. 26 rarest), as in ItemMaster.
std::vector<int32_t> Ids(int type, int firstRank, int lastRank) {
    std::vector<int32_t> ids;
    for (int rank = firstRank; rank <= lastRank; ++rank) ids.push_back((type - 1) * 26 + rank);
    return ids;
}

std::shared_ptr<std::vector<int32_t>> Joined(std::initializer_list<std::vector<int32_t>> parts) {
    auto list = std::make_shared<std::vector<int32_t>>();
    for (const auto& p : parts) list->insert(list->end(), p.begin(), p.end());
    return list;
}

// A taken item's wait is counted down only when the game manager's refresh visits it, by one
// frame's duration per visit, and the refresh visits four items a frame in turn: a wait of
// popTime lasts popTime x (items in the list) / 4 seconds of play. The areas' waits are given in
// seconds of play and turned into popTime for the field's own items. Items dropped by trees and
// the machine join the list while they lie uncollected and stretch every wait a little (a
// hundred of them, a third).
constexpr int kRefreshVisitsPerFrame = 4;
constexpr float PopTimeFor(float secondsOfPlay) {
    return secondsOfPlay * kRefreshVisitsPerFrame / static_cast<float>(kItemCount);
}

struct AreaPlan {
    const char* name;
    Engine::Vector3 centre;
    float radius;
    int32_t priority;
    float secondsOfPlay;  // how long a taken item stays away
    std::shared_ptr<std::vector<int32_t>> drops;
};

void BuildAreas(Engine::Runtime& rt, Engine::Transform* parent) {
    const AreaPlan areas[] = {
        // Waits between half a minute and three minutes, kept a little inside both ends: a wait
        // ends at a visit, up to one round of visits (320 / 4 frames, 1.3 s) early or late, and
        // uncollected drops lengthen it.
        // The whole field: common finds of every kind.
        {"Meadow", {0, 0, 0}, 120, 1, 35,
         Joined({Ids(1, 1, 10), Ids(2, 1, 8), Ids(3, 1, 6), Ids(4, 1, 4), Ids(5, 1, 3)})},
        {"Forest", {26, 0, 22}, 26, 2, 45, Joined({Ids(1, 5, 20), Ids(3, 1, 16)})},
        {"Rocks", {-30, 0, -8}, 22, 2, 60, Joined({Ids(2, 4, 20), Ids(4, 1, 8)})},
        {"Lake", {8, 0, -42}, 18, 3, 90, Joined({Ids(4, 5, 22), Ids(2, 10, 18)})},
        {"Ruins", {-48, 0, 48}, 24, 3, 120, Joined({Ids(5, 4, 24), Ids(6, 1, 16)})},
        {"Crater", {55, 0, -55}, 18, 4, 150, Joined({Ids(6, 10, 26), Ids(1, 20, 26), Ids(3, 20, 26)})},
    };
    for (const auto& a : areas) {
        Engine::GameObject* obj = rt.CreateObject(std::string("Area_") + a.name, parent);
        obj->transform().localPosition = a.centre;
        obj->layer = 2;  // never picked
        auto* sphere = obj->AddComponent<Engine::SphereCollider>();
        sphere->radius = a.radius;
        auto* area = obj->AddComponent<ItemArea>();
        area->priority = a.priority;
        area->popTime = PopTimeFor(a.secondsOfPlay);
        area->dropList = a.drops;
    }
}

struct TreeSpec {
    Engine::Vector3 at;
    int type;  // what it drops: 1 plants, 3 fruit and mushrooms
    TreeKind kind;
    float scale;  // of the look about its foot; the pick box and the cut stay the same
};
// The first two stand inside the ore works' first reach (9.2 m around it), in front of the camp
// as the camera first looks, so a new player can shake one: they keep their drops (1.5 m around
// the trunk) inside that reach, and stay clear of every place a camp building can be dragged to
// (5 m around the camp's centre, plus the building's half diagonal).
// Those dropping fruit and mushrooms bear fruit or turn autumn colours; the others are green.
const TreeSpec kTrees[] = {
    {{2.5f, 0, -7}, 3, TreeKind::Fruit, 1.0f},     {{-2, 0, -8}, 1, TreeKind::Round, 0.9f},
    {{7, 0, 5}, 1, TreeKind::Pine, 1.1f},          {{-8, 0, 6}, 3, TreeKind::Autumn, 1.05f},
    {{12, 0, -9}, 1, TreeKind::Birch, 1.0f},       {{-14, 0, -12}, 3, TreeKind::Fruit, 1.15f},
    {{22, 0, 18}, 1, TreeKind::Pine, 1.25f},       {{30, 0, 26}, 3, TreeKind::Autumn, 0.95f},
    {{-26, 0, 20}, 1, TreeKind::Round, 1.2f},      {{-40, 0, -30}, 3, TreeKind::Fruit, 0.9f},
    {{45, 0, -10}, 1, TreeKind::Birch, 1.15f},     {{5, 0, 40}, 3, TreeKind::Autumn, 1.2f}};
constexpr float kTreeRadius = 0.7f;
const Engine::Vector3 kMachineAt{-4.5f, 0, -5.5f};
constexpr float kMachineRadius = 0.9f;
// The camp's buildings stand within this distance of the origin (see GameScene.cpp).
constexpr float kCampRadius = 4.5f;

// Whether the character can stand at a ground point: not inside the camp or next to a tree or
// the lottery machine (an item there could never be reached on foot).
bool Walkable(float x, float z) {
    auto clear = [&](Engine::Vector3 c, float r) { return (x - c.x) * (x - c.x) + (z - c.z) * (z - c.z) > r * r; };
    if (!clear({0, 0, 0}, kCampRadius)) return false;
    if (!clear(kMachineAt, kMachineRadius + 1.0f)) return false;
    for (const auto& t : kTrees)
        if (!clear(t.at, kTreeRadius + 1.0f)) return false;
    return true;
}

// Items on a spiral out from the camp, denser near it, so that every level of the ore works
// reveals a few more: a few dozen inside the level-1 reach of 9.2 m, all of them by level 30.
void BuildItems(Engine::Runtime& rt, Engine::Transform* parent) {
    const float golden = 2.39996323f;  // radians between neighbours on the spiral
    for (int i = 0; i < kItemCount; ++i) {
        float t = (i + 0.5f) / kItemCount;
        float r = kCampRadius + 0.5f + 79.0f * std::pow(t, 1.2f);
        float a = golden * static_cast<float>(i);
        float x = r * std::cos(a), z = r * std::sin(a) - 2.5f;
        for (int step = 0; step < 8 && !Walkable(x, z); ++step) {
            r += 0.5f;
            x = r * std::cos(a);
            z = r * std::sin(a) - 2.5f;
        }
        Engine::GameObject* obj = rt.CreateObject("Item" + std::to_string(i + 1), parent);
        obj->tag = "Item";
        obj->transform().localPosition = {x, 0.4f, z};
        obj->AddComponent<Engine::SpriteRenderer>()->pixelsPerUnit = 128;
        obj->AddComponent<ItemSprite>();
    }
}

// The main camera looks down 50 degrees through a 50-degree (vertical) perspective view, so a
// pinch, which moves it along its line of sight, makes the picture grow and shrink. It starts
// 16 m up, 13.4 m short of the camp, with the camp's centre in the middle of the picture.
constexpr float kCameraPitch = 50;        // degrees below the horizon
constexpr float kCameraFieldOfView = 50;  // degrees, top to bottom of the picture
const Engine::Vector3 kCameraStart{0, 16, -13.4f};

// Where gestures may take the camera: over the ground and far enough inside its edges that the
// whole picture shows ground up to the highest camera height (20 m). There the picture's top
// corners see 11.3 m to either side and 42.9 m ahead, its bottom edge 5.4 m ahead.
const Engine::Rect kCameraArea =
    Engine::Rect::MinMax({-kFieldSize / 2 + 12, -kFieldSize / 2}, {kFieldSize / 2 - 12, kFieldSize / 2 - 44});

void BuildCamera(Engine::Runtime& rt, GameManager& gm) {
    Engine::GameObject* obj = rt.CreateObject("Main Camera");
    obj->tag = "MainCamera";
    obj->transform().localPosition = kCameraStart;
    obj->transform().SetLocalEulerAngles({kCameraPitch, 0, 0});
    auto* cam = obj->AddComponent<Engine::Camera>();
    cam->orthographic = false;
    cam->fieldOfView = kCameraFieldOfView;
    // The letterbox keeps the designed shape; the orthographic size it also sets is not used
    // by a perspective camera.
    obj->AddComponent<StableAspect>();
    obj->AddComponent<Engine::PhysicsRaycaster>();
    auto* manager = rt.CreateObject("CameraManager")->AddComponent<CameraManager>();
    manager->camera = cam;
    gm.CameraManager = manager;
}

void BuildLight(Engine::Runtime& rt) {
    Engine::GameObject* sun = rt.CreateObject("Sun");
    auto* light = sun->AddComponent<Engine::Light>();
    auto& settings = Engine::RenderSettings::Get();
    settings.fog = true;
    settings.fogMode = Engine::FogMode::Linear;
    settings.fogStartDistance = 30;
    settings.fogEndDistance = 140;

    auto* setting = rt.CreateObject("SettingLight")->AddComponent<SettingLight>();
    setting->light_ = light;
    struct Setup {
        const char* name;
        Engine::Vector3 euler;  // where the sun stands: elevation, heading
        Engine::Color light, fog;
    } setups[] = {
        {"Morning", {30, 60, 0}, {1.0f, 0.95f, 0.85f}, {0.80f, 0.88f, 0.95f}},
        {"Noon", {70, 20, 0}, {1.0f, 1.0f, 0.97f}, {0.75f, 0.86f, 1.0f}},
        {"Evening", {15, -60, 0}, {1.0f, 0.70f, 0.45f}, {0.95f, 0.70f, 0.55f}},
        {"Night", {50, 160, 0}, {0.45f, 0.50f, 0.80f}, {0.10f, 0.12f, 0.25f}},
        {"Dawn", {10, 100, 0}, {0.85f, 0.70f, 0.80f}, {0.55f, 0.55f, 0.70f}},
    };
    for (size_t i = 0; i < 5; ++i) {
        Engine::GameObject* marker = rt.CreateObject(std::string("Light_") + setups[i].name, &setting->transform());
        marker->transform().localPosition = Engine::Quaternion::Euler(setups[i].euler) * Engine::Vector3{0, 0, -50};
        marker->transform().SetLocalEulerAngles(setups[i].euler);
        setting->lightData[i] = LightTimeData{setups[i].fog, marker, setups[i].light};
    }
    sun->transform().localPosition = setting->lightData[1]->lightTrans->transform().position();
}

std::shared_ptr<const Engine::AnimatorController> CharacterController() {
    auto c = std::make_shared<Engine::AnimatorController>();
    c->name = "Character";
    c->parameters = {{"state", 0}};
    Engine::AnimatorLayer layer;
    // The walk starts the footstep dust as it begins (and again each stride, which keeps it going
    // if anything stopped it); standing and the pick-up stop it.
    auto dust = [](int on) {
        return Engine::AnimationEvent{.time = 0.01f, .function = [on](Engine::Animator& a) {
                                          if (auto* c = a.gameObject()->GetComponent<PlayerControl>()) c->PlayFootEffect(on);
                                      }};
    };
    layer.states = {{.name = "Idle", .length = 1.0f, .speed = 1, .loop = true, .events = {dust(0)}},
                    {.name = "Walk", .length = 0.8f, .speed = 1, .loop = true, .events = {dust(1)}},
                    {.name = "Pick", .length = 0.6f, .speed = 1, .loop = false, .events = {dust(0)}}};
    layer.defaultState = "Idle";
    using Transition = Engine::AnimatorTransition;
    layer.transitions = {Transition::FromAnyWhenEquals("state", 0, "Idle"),
                         Transition::FromAnyWhenEquals("state", 1, "Walk"),
                         Transition::FromAnyWhenEquals("state", 2, "Pick")};
    c->layers.push_back(layer);
    return c;
}

std::shared_ptr<const Engine::AnimatorController> ShakeController(const char* name, float playSeconds) {
    auto c = std::make_shared<Engine::AnimatorController>();
    c->name = name;
    c->parameters = {{"state", 0}};
    Engine::AnimatorLayer layer;
    layer.states = {{.name = "Idle", .length = 1.0f, .speed = 1, .loop = true, .events = {}},
                    {.name = "Play", .length = playSeconds, .speed = 1, .loop = false, .events = {}},
                    {.name = "End", .length = 0.5f, .speed = 1, .loop = false, .events = {}}};
    layer.defaultState = "Idle";
    using Transition = Engine::AnimatorTransition;
    layer.transitions = {Transition::FromAnyWhenEquals("state", 1, "Play"),
                         Transition::FromAnyWhenEquals("state", 2, "End"),
                         Transition::FromAnyWhenEquals("state", 0, "Idle")};
    c->layers.push_back(layer);
    return c;
}

// A field object: its collider and touch handler on one object tagged "Item", anchors around
// it for the items it drops, and a cut in the navigation mesh.
FieldObject* BuildFieldObject(Engine::Runtime& rt, Engine::Transform* parent, const std::string& name,
                              Engine::Vector3 at, float radius, float height, int anchors, float recast,
                              std::shared_ptr<std::vector<int32_t>> drops,
                              std::shared_ptr<const Engine::AnimatorController> controller) {
    Engine::GameObject* obj = rt.CreateObject(name, parent);
    obj->tag = "Item";
    obj->transform().localPosition = at;
    auto* box = obj->AddComponent<Engine::BoxCollider>();
    box->center = {0, height / 2, 0};
    box->size = {radius * 2, height, radius * 2};
    auto* cut = obj->AddComponent<Engine::NavMeshObstacle>();
    cut->shape = Engine::NavMeshObstacle::Shape::Cylinder;
    cut->radius = radius;
    cut->height = height;
    cut->center = {0, height / 2, 0};
    obj->AddComponent<Engine::Animator>()->controller = std::move(controller);
    auto* fo = obj->AddComponent<FieldObject>();
    fo->recast = recast;
    fo->dropList = std::move(drops);
    for (int i = 0; i < anchors; ++i) {
        // Anchors stand around the foot, where the dropped things land.
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(anchors);
        Engine::GameObject* anchor = rt.CreateObject(name + "_Drop" + std::to_string(i + 1), &obj->transform());
        anchor->transform().localPosition = {std::cos(a) * (radius + 0.8f), 0.4f, std::sin(a) * (radius + 0.8f)};
        Engine::GameObject* shown = rt.CreateObject(name + "_Play" + std::to_string(i + 1), &obj->transform());
        shown->SetActive(false);
        fo->followList.push_back({anchor, shown});
    }
    return fo;
}

void BuildFieldObjects(Engine::Runtime& rt, Engine::Transform* parent) {
    PartMeshes meshes;
    int n = 0;
    for (const auto& t : kTrees) {
        auto drops = Joined({Ids(t.type, 1, 14)});
        FieldObject* tree = BuildFieldObject(rt, parent, "Tree" + std::to_string(++n), t.at, kTreeRadius, 3.5f, 3, 300,
                                             drops, ShakeController("Tree", 1.5f));
        tree->se = SoundManager::kTreeShake;
        // The look sways on a pivot at the trunk's foot; what the shake drops falls from the crown.
        auto* shake = tree->gameObject()->AddComponent<TreeShake>();
        ModelParts model(rt, meshes, tree->gameObject());
        Engine::GameObject* crown = model.Pivot("Crown", {0, 0, 0});
        ModelParts look = model.Under(crown);
        const float top = BuildTree(look, t.kind, t.scale);
        shake->crown = crown;
        for (const FieldObjectAnime& f : tree->followList)
            shake->drops.push_back({f.followObject, top * 0.75f - f.followObject->transform().localPosition.y});
    }
    // The lottery machine: one draw drops five things of every kind, rarer ones included.
    FieldObject* machine = BuildFieldObject(
        rt, parent, "GachaMachine", kMachineAt, kMachineRadius, 2.0f, 5, 3,
        Joined({Ids(1, 1, 26), Ids(2, 1, 26), Ids(3, 1, 26), Ids(4, 1, 26), Ids(5, 1, 26), Ids(6, 1, 20)}),
        ShakeController("GachaMachine", 2.0f));
    // Only the lottery window plays the machine: a touch must not give free draws.
    machine->gameObject()->tag = "Untagged";
    machine->se = SoundManager::kGachaPlay;
    ModelParts model(rt, meshes, machine->gameObject());
    BuildCapsuleMachine(model, *machine->gameObject()->AddComponent<CapsuleMachine>());
}

void BuildCharacter(Engine::Runtime& rt, Engine::Transform* uiRoot) {
    Engine::GameObject* player = rt.CreateObject("Player");
    player->transform().localPosition = {1.5f, 0, 3.0f};
    auto* agent = player->AddComponent<Engine::NavMeshAgent>();
    agent->stoppingDistance = 0.1f;
    player->AddComponent<Engine::Animator>()->controller = CharacterController();
    PartMeshes meshes;
    ModelParts model(rt, meshes, player);
    BuildCharacterModel(model, *player->AddComponent<CharacterMotion>());
    Engine::GameObject* dust = rt.CreateObject("FootDust", &player->transform());
    auto* particles = dust->AddComponent<Engine::ParticleSystem>();
    particles->playOnAwake = false;
    particles->emissionRate = 12;
    particles->startLifetime = 0.6f;
    // Sandy puffs kicked up at the heels that swell, rise a little and fade.
    particles->shapeRadius = 0.12f;
    particles->startSpeed = 0.4f;
    particles->spread = 60;
    particles->gravity = -0.2f;
    particles->drag = 2;
    particles->startColor = {0.93f, 0.88f, 0.78f, 0.7f};
    particles->endColor = {0.93f, 0.88f, 0.78f, 0};
    particles->startSize = 0.22f;
    particles->endSize = 0.45f;
    auto* control = player->AddComponent<PlayerControl>();
    control->effect = particles;

    Engine::GameObject* label = rt.CreateObject("PlayerName", uiRoot);
    auto* rect = label->AddComponent<Engine::RectTransform>();
    rect->sizeDelta = {240, 40};
    rect->pivot = {0.5f, 0};  // the label stands on the point above the head, not across it
    auto* text = label->AddComponent<Engine::Text>();
    text->fontSize = 24;
    text->alignment = Engine::Text::Anchor::MiddleCenter;
    label->AddComponent<PlayerName>()->character = player;
}

void BuildUi(Engine::Runtime& rt, Engine::Transform*& uiRoot) {
    rt.CreateObject("EventSystem")->AddComponent<Engine::EventSystem>();
    Engine::GameObject* canvas = rt.CreateObject("HUD");
    canvas->AddComponent<Engine::Canvas>();
    canvas->AddComponent<Engine::RectTransform>()->Stretch();
    canvas->AddComponent<Engine::GraphicRaycaster>();
    uiRoot = &canvas->transform();
    // The gesture panel lies behind everything else of the HUD: the first child draws first.
    Engine::GameObject* panel = rt.CreateObject("InputScreen", uiRoot);
    panel->AddComponent<Engine::RectTransform>()->Stretch();
    panel->AddComponent<RectRaycast>();
    panel->AddComponent<InputScreen>()->AreaLimit = kCameraArea;
    rt.CreateObject("Picker")->AddComponent<InputObjectSender>();
}

void BuildPresentation(Engine::Runtime& rt, GameManager& gm) {
    Engine::GameObject* effects = rt.CreateObject("Effects");
    auto* manager = effects->AddComponent<EffectManager>();
    manager->parent = effects;
    // The effects' looks: a tap's catch throws up a fountain of golden sparks, a level-up a column
    // of pastel confetti round the building (both blended, so that their colours hold on the bright
    // ground), and an item taken a small white twinkle of added light where it lay.
    using Blend = Engine::ParticleSystem::Blend;
    struct EffectLook {
        const char* name;
        int burst;
        float rate, lifetime, radius, speed, spread, gravity, drag;
        Engine::Color start, end;
        float startSize, endSize;
        Blend blend;
    };
    const EffectLook looks[] = {
        {"catch_effect", 14, 0, 0.7f, 0.1f, 2.5f, 70, 4, 1, {1, 0.78f, 0.2f, 1}, {1, 0.45f, 0.55f, 0}, 0.36f, 0.12f, Blend::Alpha},
        {"grow_effect", 18, 12, 1.2f, 1.2f, 3, 25, 1.5f, 0.5f, {0.55f, 0.8f, 1, 1}, {1, 0.6f, 0.85f, 0}, 0.42f, 0.16f, Blend::Alpha},
        {ItemSprite::kTakenEffect, 10, 0, 0.5f, 0.05f, 1.2f, 180, 0, 2, {1, 1, 0.85f, 1}, {1, 0.9f, 0.5f, 0}, 0.3f, 0.05f, Blend::Additive},
    };
    for (const EffectLook& look : looks) {
        Engine::GameObject* templ = rt.CreateObject(look.name, &effects->transform());
        auto* burst = templ->AddComponent<Engine::ParticleSystem>();
        burst->loop = false;
        burst->duration = 0.5f;
        burst->burstCount = look.burst;
        burst->emissionRate = look.rate;
        burst->startLifetime = look.lifetime;
        burst->shapeRadius = look.radius;
        burst->startSpeed = look.speed;
        burst->spread = look.spread;
        burst->gravity = look.gravity;
        burst->drag = look.drag;
        burst->startColor = look.start;
        burst->endColor = look.end;
        burst->startSize = look.startSize;
        burst->endSize = look.endSize;
        burst->blend = look.blend;
        manager->LoadObj.emplace_back(templ);
    }

    BuildSound(rt);

    Engine::GameObject* marker = rt.CreateObject("EditMarker");
    marker->AddComponent<Engine::MeshRenderer>()->mesh = Engine::Mesh::Cylinder(1.2f, 0.05f, 24);
    marker->SetActive(false);
    auto* highlight = rt.CreateObject("ModelTarget")->AddComponent<ModelTarget>();
    highlight->effect = marker;
    gm.targetModelManager = highlight;
}

}  // namespace

void RegisterItemTemplate(Engine::Runtime& rt) {
    Engine::GameObject* templ = rt.resources().CreateTemplate(FieldObject::kItemTemplate, "Item");
    templ->tag = "Item";
    templ->AddComponent<Engine::SpriteRenderer>()->pixelsPerUnit = 128;
    templ->AddComponent<ItemSprite>();
}

void RegisterItemPictures(Engine::Runtime& rt) {
    // The pictures are drawn by content/Items/generate_item_pictures.py. A missing file leaves its
    // item in the flat colour of its type (26 items a type), so a broken checkout still plays.
    const uint32_t typeColours[6] = {0x6abf4bff, 0x9aa5b1ff, 0xd9823bff, 0xc9b38aff, 0x7a8fd6ff, 0xf2d04bff};
    const std::filesystem::path folder = std::filesystem::path(rt.resources().ContentRoot()) / "Items/Textures/Item";
    std::vector<Engine::Sprite> pictures;
    int missing = 0;
    for (int id = 1; id <= 156; ++id) {
        Engine::Sprite s;
        s.name = "Item_" + std::to_string(id);
        s.rgba = typeColours[(id - 1) / 26];
        // The size it shows at, not the file's 128 pixels: at the item's 128 pixels a unit that
        // is 0.625 m, so the drawing (a tenth in from each edge) just fills the 0.6 m marker disc.
        s.width = s.height = 80;
        const std::filesystem::path file = folder / (s.name + ".png");
        std::error_code ec;
        if (!rt.resources().ContentRoot().empty() && std::filesystem::is_regular_file(file, ec))
            s.imagePath = file.string();
        else
            ++missing;
        pictures.push_back(s);
    }
    if (missing > 0)
        Engine::Log::Warning(std::to_string(missing) + " of the 156 item pictures are missing from " + folder.string() +
                             ": those items show in the flat colour of their type");
    rt.resources().RegisterSprites("Items/Textures/Item", std::move(pictures));
}

void BuildField(Engine::Runtime& rt, GameManager& gm) {
    Engine::GameObject* ground = rt.CreateObject("Ground");
    ground->tag = "Ground";
    // Picked and walked on, not drawn: the planet draws the ground (WorldContent.cpp).
    auto plane = Engine::Mesh::Plane(kFieldSize, kFieldSize);
    ground->AddComponent<Engine::MeshCollider>()->sharedMesh = plane;
    // The walkable mesh: the ground with the buildings and field objects cut out, built when
    // the scene starts. Watershed regions give wide polygons, so the character's walks on open
    // ground keep close to the straight line (long thin polygons send the path search zigzagging
    // across them). Watershed costs the more the larger the open ground is in cells; half-metre
    // cells keep the build of this field well under 100 ms (bench/nav) and the mesh still keeps
    // the character a cell clear of every obstacle.
    auto* surface = ground->AddComponent<Engine::NavMeshSurface>();
    surface->settings.partition = Engine::NavMeshBuildSettings::Partition::Watershed;
    surface->settings.cellSize = 0.5f;

    // The marker every field item copies for itself: kept inactive, as templates in a scene are.
    Engine::GameObject* marker = rt.CreateObject("ItemSphere");
    marker->SetActive(false);
    // A thin disc behind the picture: the item turns to face the camera's way and the marker
    // turns with it, so the disc's axis lies along the item's forward axis.
    marker->transform().localPosition = {0, 0, 0.02f};
    marker->transform().SetLocalEulerAngles({90, 0, 0});
    PartMeshes meshes;
    ModelParts disc(rt, meshes, marker);
    BuildItemMarker(disc);
    gm.itemSphere = marker;

    Engine::GameObject* field = rt.CreateObject("Field");
    BuildAreas(rt, &field->transform());
    BuildItems(rt, &field->transform());
    BuildFieldObjects(rt, &field->transform());
    BuildCamera(rt, gm);
    BuildLight(rt);
    Engine::Transform* uiRoot = nullptr;
    BuildUi(rt, uiRoot);
    BuildCharacter(rt, uiRoot);
    BuildPresentation(rt, gm);
}

}  // namespace Velbrook::Content
