#pragma once
// A small field for the field rules: the game manager with its item table, the ore works at the
// origin (reach 9.2 m at level 1), and whatever areas and items a test places.
#include <functional>
#include <memory>

#include "camp/CampManager.h"
#include "engine/core/Runtime.h"
#include "engine/front/headless/HeadlessFront.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "field/ItemArea.h"
#include "field/ItemSprite.h"
#include "game/GameManager.h"

namespace FieldTests {

struct FieldWorld {
    std::unique_ptr<Engine::Runtime> rt;
    std::unique_ptr<Engine::HeadlessFront> front;
    Engine::ScriptedClock* clock = nullptr;

    // `place` adds areas and items to the scene while it is built.
    explicit FieldWorld(std::function<void(Engine::Runtime&)> place, uint64_t seed = 3) {
        Engine::Services s;
        auto c = std::make_unique<Engine::ScriptedClock>(Engine::ParseLocal("2026-05-01T10:00:00").value());
        clock = c.get();
        s.clock = std::move(c);
        s.random = std::make_unique<Engine::Random>(seed);
        rt = std::make_unique<Engine::Runtime>(std::move(s));
        front = std::make_unique<Engine::HeadlessFront>(*rt, clock);
        std::string table;
        for (int id = 1; id <= 20; ++id) table += std::to_string(id) + ",1,i" + std::to_string(id) + ",x,1,0,0\n";
        rt->resources().RegisterText("Master/ItemMaster", table);
        std::vector<Engine::Sprite> pictures;
        for (int id = 1; id <= 10; ++id) {  // ids 11-20 have no picture
            Engine::Sprite p;
            p.name = "Item_" + std::to_string(id);
            pictures.push_back(p);
        }
        rt->resources().RegisterSprites("Items/Textures/Item", pictures);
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
            place(r);
        });
        rt->LoadSceneAsync("field", Engine::LoadSceneMode::Single);
        front->Step(1.0 / 60);
    }

    Velbrook::GameManager& gm() { return *rt->FindObjectOfType<Velbrook::GameManager>(); }
    Velbrook::CampBace& ore() { return *gm().CampManager->GetOreCamp(); }
    Velbrook::ItemSprite& item(const std::string& name) { return *rt->Find(name)->GetComponent<Velbrook::ItemSprite>(); }
    int32_t Collected(int32_t id) {
        for (const auto& e : *gm().playerData->itemData)
            if (e->itemMaster->itemID == id) return e->num;
        return 0;
    }
    int32_t CollectedTotal() {
        int32_t n = 0;
        for (const auto& e : *gm().playerData->itemData) n += e->num;
        return n;
    }
};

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
    o->AddComponent<Engine::SphereCollider>()->radius = radius;
    auto* area = o->AddComponent<Velbrook::ItemArea>();
    area->priority = priority;
    *area->dropList = std::move(drops);
    area->popTime = popTime;
    return area;
}

}  // namespace FieldTests
