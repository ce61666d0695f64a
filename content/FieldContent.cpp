#include "content/FieldContent.h"

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "field/CameraManager.h"
#include "field/ItemArea.h"
#include "field/ItemSprite.h"
#include "field/SettingLight.h"
#include "field/StableAspect.h"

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

struct AreaSpec {
    const char* name;
    Engine::Vector3 centre;
    float radius;
    int32_t priority;
    float popTime;
    std::shared_ptr<std::vector<int32_t>> drops;
};

void BuildAreas(Engine::Runtime& rt, Engine::Transform* parent) {
    const AreaSpec areas[] = {
        // The whole field: common finds of every kind.
        {"Meadow", {0, 0, 0}, 120, 1, 30,
         Joined({Ids(1, 1, 10), Ids(2, 1, 8), Ids(3, 1, 6), Ids(4, 1, 4), Ids(5, 1, 3)})},
        {"Forest", {26, 0, 22}, 26, 2, 45, Joined({Ids(1, 5, 20), Ids(3, 1, 16)})},
        {"Rocks", {-30, 0, -8}, 22, 2, 60, Joined({Ids(2, 4, 20), Ids(4, 1, 8)})},
        {"Lake", {8, 0, -42}, 18, 3, 90, Joined({Ids(4, 5, 22), Ids(2, 10, 18)})},
        {"Ruins", {-48, 0, 48}, 24, 3, 120, Joined({Ids(5, 4, 24), Ids(6, 1, 16)})},
        {"Crater", {55, 0, -55}, 18, 4, 180, Joined({Ids(6, 10, 26), Ids(1, 20, 26), Ids(3, 20, 26)})},
    };
    for (const auto& a : areas) {
        Engine::GameObject* obj = rt.CreateObject(std::string("Area_") + a.name, parent);
        obj->transform().localPosition = a.centre;
        obj->layer = 2;  // never picked
        auto* sphere = obj->AddComponent<Engine::SphereCollider>();
        sphere->radius = a.radius;
        auto* area = obj->AddComponent<ItemArea>();
        area->priority = a.priority;
        area->popTime = a.popTime;
        area->dropList = a.drops;
    }
}

// Items on a spiral out from the camp, denser near it, so that every level of the ore works
// reveals a few more: about 40 inside the level-1 reach of 9.2 m, all of them by level 30.
void BuildItems(Engine::Runtime& rt, Engine::Transform* parent) {
    const float golden = 2.39996323f;  // radians between neighbours on the spiral
    for (int i = 0; i < kItemCount; ++i) {
        float t = (i + 0.5f) / kItemCount;
        float r = 3.5f + 80.0f * std::pow(t, 1.2f);
        float a = golden * static_cast<float>(i);
        Engine::GameObject* obj = rt.CreateObject("Item" + std::to_string(i + 1), parent);
        obj->tag = "Item";
        obj->transform().localPosition = {r * std::cos(a), 0.4f, r * std::sin(a) - 2.5f};
        obj->AddComponent<Engine::SpriteRenderer>()->pixelsPerUnit = 128;
        obj->AddComponent<ItemSprite>();
    }
}

void BuildCamera(Engine::Runtime& rt, GameManager& gm) {
    Engine::GameObject* obj = rt.CreateObject("Main Camera");
    obj->tag = "MainCamera";
    obj->transform().localPosition = {0, 16, -13.4f};
    obj->transform().SetLocalEulerAngles({50, 0, 0});
    auto* cam = obj->AddComponent<Engine::Camera>();
    cam->orthographic = true;
    obj->AddComponent<StableAspect>();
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

}  // namespace

void RegisterItemPictures(Engine::Runtime& rt) {
    const uint32_t typeColours[6] = {0x6abf4bff, 0x9aa5b1ff, 0xd9823bff, 0xc9b38aff, 0x7a8fd6ff, 0xf2d04bff};
    std::vector<Engine::Sprite> pictures;
    for (int id = 1; id <= 156; ++id) {
        Engine::Sprite s;
        s.name = "Item_" + std::to_string(id);
        s.rgba = typeColours[(id - 1) / 26];
        pictures.push_back(s);
    }
    rt.resources().RegisterSprites("Items/Textures/Item", std::move(pictures));
}

void BuildField(Engine::Runtime& rt, GameManager& gm) {
    Engine::GameObject* ground = rt.CreateObject("Ground");
    ground->tag = "Ground";
    auto plane = Engine::Mesh::Plane(kFieldSize, kFieldSize);
    ground->AddComponent<Engine::MeshRenderer>()->mesh = plane;
    ground->GetComponent<Engine::MeshRenderer>()->color = {0.55f, 0.75f, 0.42f};
    ground->AddComponent<Engine::MeshCollider>()->sharedMesh = plane;

    // The marker every field item copies for itself: kept inactive, as templates in a scene are.
    Engine::GameObject* marker = rt.CreateObject("ItemSphere");
    marker->SetActive(false);
    marker->transform().localScale = {0.3f, 0.05f, 0.3f};
    marker->AddComponent<Engine::MeshRenderer>()->mesh = Engine::Mesh::Cylinder(1, 1);
    gm.itemSphere = marker;

    Engine::GameObject* field = rt.CreateObject("Field");
    BuildAreas(rt, &field->transform());
    BuildItems(rt, &field->transform());
    BuildCamera(rt, gm);
    BuildLight(rt);
}

}  // namespace Velbrook::Content
