#include "content/GameScene.h"

#include "app/SceneManager.h"
#include "game/MasterManager.h"
#include "game/MaterialMaster.h"

namespace Velbrook::Content {

void BuildGameScene(Engine::Runtime& rt, Engine::Scene&) {
    Engine::GameObject* managers = rt.CreateObject("Managers");
    managers->AddComponent<SceneManager>();

    auto* materials = rt.CreateObject("MaterialMaster", &managers->transform())->AddComponent<MaterialMaster>();
    auto points = std::make_shared<MaterialMasterData>();
    points->materialID = 1;
    points->materialName = Engine::String("ポイント");
    materials->materialMasterList.Add(points);

    auto* master = rt.CreateObject("MasterManager", &managers->transform())->AddComponent<MasterManager>();
    master->MaterialMaster = materials;
}

}  // namespace Velbrook::Content
