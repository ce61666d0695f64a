/*
 * Opens "title" on start; without a live SceneManager, nothing is loaded.
 */
#include "app/SetUpScene.h"

#include "app/SceneManager.h"

namespace Velbrook {

void SetUpScene::OnStart() {
    if (SceneManager* sm = SceneManager::Instance()) sm->LoadScene("title", [] {}, Engine::LoadSceneMode::Single);
}

}  // namespace Velbrook
