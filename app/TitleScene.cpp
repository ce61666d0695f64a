#include "app/TitleScene.h"

#include "app/SceneManager.h"
#include "engine/core/Log.h"

namespace Velbrook {

void TitleScene::OnStart() { StartRoutine(Hold()); }

Engine::Routine TitleScene::Hold() {
    std::shared_ptr<Engine::AsyncOperation> operation;
    if (SceneManager* sm = SceneManager::Instance())
        operation = sm->PreLoadScene("game_01", [] { Engine::Log::Info("title load"); }, Engine::LoadSceneMode::Single);
    co_await Engine::Wait::RealSeconds(kHoldSeconds);
    if (operation) operation->allowSceneActivation = true;
}

}  // namespace Velbrook
