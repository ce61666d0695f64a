#include "app/TitleScene.h"

#include <algorithm>

#include "app/SceneManager.h"
#include "engine/core/Log.h"

namespace Velbrook {

namespace {
// A held-back load reports 0.5 before its builder ran and 0.9 once every build step is done
// (Engine::AsyncOperation): the bar shows the room between.
constexpr float kBuildStart = 0.5f, kBuildDone = 0.9f;
}  // namespace

void TitleScene::OnStart() { StartRoutine(Hold()); }

float TitleScene::LoadedShare() const {
    if (!operation) return 0;
    if (operation->isDone) return 1;
    return std::clamp((operation->progress - kBuildStart) / (kBuildDone - kBuildStart), 0.0f, 1.0f);
}

void TitleScene::OnUpdate() {
    const float share = LoadedShare();
    if (Engine::RectTransform* fill = loadingFill.Get()) fill->anchorMax.x = share;
    if (Engine::Text* text = loadingText.Get()) text->text = share >= 1 ? "じゅんびOK" : "よみこみ中…";
}

Engine::Routine TitleScene::Hold() {
    if (SceneManager* sm = SceneManager::Instance())
        operation = sm->PreLoadScene("game_01", [] { Engine::Log::Info("title load"); }, Engine::LoadSceneMode::Single);
    co_await Engine::Wait::RealSeconds(kHoldSeconds);
    if (operation) operation->allowSceneActivation = true;
}

}  // namespace Velbrook
