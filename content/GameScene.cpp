#include "content/GameScene.h"

#include <functional>
#include <map>
#include <string>

#include "content/Content.h"

#include "content/CampModels.h"
#include "content/CollectionContent.h"
#include "content/DecoContent.h"
#include "content/DialogWindows.h"
#include "content/FieldContent.h"
#include "content/GachaMenuContent.h"
#include "content/HudContent.h"
#include "content/ModelParts.h"
#include "content/SoundContent.h"
#include "content/Icons.h"
#include "content/PresentContent.h"
#include "content/WorldContent.h"

#include "app/SceneManager.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/BoxCollider.h"
#include "camp/CampBace.h"
#include "camp/CampGroup.h"
#include "camp/CampManager.h"
#include "deco/DecoManager.h"
#include "game/GameManager.h"
#include "ui/UIManager.h"
#include "game/MasterManager.h"
#include "game/MaterialMaster.h"
#include "online/AdsShow.h"

namespace Velbrook::Content {

namespace {

struct BuildingPlan {
    const char* name;
    CampType type;
    int32_t uniqueID;
    Engine::Vector3 position;  // metres, on the ground around the camp's centre
    float turn;                // degrees about the vertical axis
    uint32_t iconColour;  // a look's icon when its file is missing
};

// The camp's buildings stand around the origin; each has a few looks that take over as it grows
// (content/CampModels.cpp). The looks face -z, towards the camera's first standpoint: the ore
// works in front of the camp shows its mine mouth and carts, the chest and the stand behind it
// stand clear of it to either side.
const BuildingPlan kBuildings[] = {
    {"Chest", CampType::Chest, 1, {-2.5f, 0, 1.0f}, 0, 0xdbad80ffu},
    {"Goods", CampType::Goods, 2, {2.5f, 0, 1.0f}, 0, 0xf28585ffu},
    {"Oar", CampType::Oar, 3, {0, 0, -2.5f}, 0, 0xccc9d9ffu},
};

constexpr float kLookScale = 1.25f;

// The camp menu's icon of each look, "Camp_<Building>_Lv<level>", drawn by
// content/Camp/generate_camp_icons.py.
constexpr const char* kCampIconFolder = "Camp/Textures";

std::string LookName(const BuildingPlan& plan, int32_t level) {
    return std::string(plan.name) + "_Lv" + std::to_string(level);
}

std::map<std::string, Engine::Sprite> CampIcons(Engine::Resources& resources) {
    std::vector<IconWish> wishes;
    for (const auto& plan : kBuildings)
        for (int32_t level : CampLookLevels(plan.type)) wishes.push_back({"Camp_" + LookName(plan, level), plan.iconColour});
    std::map<std::string, Engine::Sprite> icons;
    std::vector<Engine::Sprite> loaded = LoadIcons(resources, kCampIconFolder, wishes, "camp icons");
    for (const Engine::Sprite& s : loaded) icons[s.name] = s;
    // Also by path, for the layouts that show a building's look (the first-start slides).
    resources.RegisterSprites(kCampIconFolder, std::move(loaded));
    return icons;
}

CampBace* BuildBuilding(Engine::Runtime& rt, PartMeshes& meshes, Engine::Transform* parent, const BuildingPlan& plan,
                        const std::map<std::string, Engine::Sprite>& icons) {
    Engine::GameObject* obj = rt.CreateObject(plan.name, parent);
    obj->tag = "Item";  // touchable: the picker hands taps to its CampBace
    auto* box = obj->AddComponent<Engine::BoxCollider>();
    box->center = {0, 0.75f, 0};
    box->size = {1.6f, 1.5f, 1.6f};
    auto* cut = obj->AddComponent<Engine::NavMeshObstacle>();
    cut->center = box->center;
    cut->size = box->size;
    obj->transform().localPosition = plan.position;
    obj->transform().SetLocalEulerAngles({0, plan.turn, 0});
    auto* camp = obj->AddComponent<CampBace>();
    camp->type = plan.type;
    camp->uniqueID = plan.uniqueID;
    for (int32_t level : CampLookLevels(plan.type)) {
        // A look is its own object under the building, switched on for its levels.
        const std::string lookName = LookName(plan, level);
        Engine::GameObject* look = rt.CreateObject(lookName, &obj->transform());
        look->SetActive(false);
        // The looks are drawn to the decorations' scale; a building stands a quarter larger, its
        // first look about the size of its pick box and the last ones spreading past it.
        look->transform().localScale = {kLookScale, kLookScale, kLookScale};
        ModelParts parts(rt, meshes, look);
        BuildCampLook(parts, plan.type, level);
        CampModel model;
        model.level = level;
        model.model = look;
        model.texture = icons.at("Camp_" + lookName);
        camp->modelList.push_back(model);
    }
    return camp;
}

// The build's steps after the camp: decorations and the game manager, the field, the HUD, the
// sound settings and the lottery window, the book and the dialogs, the presents. Weighed by what
// they cost, so that the title's bar moves with the time spent: milliseconds of a headless build
// (median of three; the whole build takes about 7.5 ms, the HUD and the book with the dialogs
// most of it).
constexpr float kStepWeights[6] = {0.5f, 0.8f, 2.3f, 0.6f, 2.6f, 0.7f};

}  // namespace

void BuildGameScene(Engine::Runtime& rt, Engine::Scene& scene) {
    MakeAppManager(rt);  // when the game scene is the first (started with --scene)
    Engine::GameObject* managers = rt.CreateObject("Managers");
    managers->AddComponent<SceneManager>();

    auto* materials = rt.CreateObject("MaterialMaster", &managers->transform())->AddComponent<MaterialMaster>();
    auto points = std::make_shared<MaterialMasterData>();
    points->materialID = 1;
    points->materialName = Engine::String("ポイント");
    materials->materialMasterList.Add(points);

    auto* master = rt.CreateObject("MasterManager", &managers->transform())->AddComponent<MasterManager>();
    master->MaterialMaster = materials;

    // The camp: one group holding the three buildings.
    Engine::GameObject* campRoot = rt.CreateObject("Camp");
    auto* campManager = campRoot->AddComponent<CampManager>();
    auto* group = rt.CreateObject("CampGroup", &campRoot->transform())->AddComponent<CampGroup>();
    group->uniqueID = 1;
    // The camera's standpoint while the camp is edited: the camp sits in the upper half of the
    // picture, clear of the camp window over the lower half.
    group->pos = {0, 14, -15.5};
    group->decoPos = {0, 0, 0};
    const auto icons = CampIcons(rt.resources());
    PartMeshes meshes;
    for (const auto& plan : kBuildings)
        group->camps.emplace_back(BuildBuilding(rt, meshes, &campRoot->transform(), plan, icons));

    // Standing decorations are made under it, at the camp's origin.
    // The rest is built in steps, so that the title's loading bar follows the build. Each step
    // finds what the earlier ones made through the game manager; the scene is not shown (nor its
    // objects destroyed) before the last step, but the handle keeps a step from trusting that.
    auto gmHandle = std::make_shared<Engine::Handle<GameManager>>();
    Engine::Handle<CampManager> campHandle(campManager);
    Engine::Handle<MasterManager> masterHandle(master);
    Engine::Handle<Engine::GameObject> managersHandle(managers), campRootHandle(campRoot);
    scene.AddLoadStep([&rt, gmHandle, campHandle, masterHandle, managersHandle, campRootHandle] {
        if (!campRootHandle || !managersHandle) return;
        // Standing decorations are made under it, at the camp's origin.
        auto* decoManager = rt.CreateObject("Decorations", &campRootHandle->transform())->AddComponent<DecoManager>();
        decoManager->decoList = BuildDecoCatalogue(rt);

        auto* gm = rt.CreateObject("GameManager", &managersHandle->transform())->AddComponent<GameManager>();
        gm->MasterManager = masterHandle.Get();
        gm->CampManager = campHandle.Get();
        gm->DecoManager = decoManager;
        gm->AdsShow_ = rt.CreateObject("AdsShow", &managersHandle->transform())->AddComponent<AdsShow>();
        *gmHandle = Engine::Handle<GameManager>(gm);
    }, kStepWeights[0]);
    auto step = [gmHandle](std::function<void(GameManager&)> part) {
        return [gmHandle, part = std::move(part)] {
            if (GameManager* gm = gmHandle->Get()) part(*gm);
        };
    };
    scene.AddLoadStep(step([&rt](GameManager& gm) { BuildField(rt, gm); }), kStepWeights[1]);
    scene.AddLoadStep(step([&rt](GameManager& gm) { BuildHud(rt, gm); }), kStepWeights[2]);
    scene.AddLoadStep(step([&rt](GameManager& gm) {
        BuildSoundSettings(rt, gm.UIManager->transform());
        BuildGachaMenu(rt, gm);
    }), kStepWeights[3]);
    scene.AddLoadStep(step([&rt](GameManager& gm) {
        CollectionMenu* book = BuildCollectionMenu(rt);
        const DialogWindows windows = BuildDialogWindows(rt);
        // The HUD holds the book its drawer toggles and the dialog and name window the rest reach.
        gm.UIManager->collectionMenu = book;
        gm.UIManager->commonDialog = windows.commonDialog;
        gm.UIManager->NameInput = windows.nameInput;
    }), kStepWeights[4]);
    // The round world's look last: its shadows go on what the other steps made.
    scene.AddLoadStep(step([&rt, &scene](GameManager& gm) {
        BuildPresents(rt, gm);
        BuildWorld(rt, scene, gm);
    }), kStepWeights[5]);
}

}  // namespace Velbrook::Content
