#include "content/Content.h"

#include <cstdlib>

#include "app/SceneManager.h"
#include "app/SetUpScene.h"
#include "app/TitleScene.h"
#include "content/FieldContent.h"
#include "content/GameScene.h"
#include "online/AppManager.h"

namespace Velbrook::Content {

std::string ContentFolder() {
    if (const char* env = std::getenv("VELBROOK_CONTENT"); env && *env) return env;
    return VELBROOK_CONTENT_DIR;
}

namespace {

void BuildStartup(Engine::Runtime& rt, Engine::Scene&) {
    MakeAppManager(rt);
    Engine::GameObject* root = rt.CreateObject("SetUp");
    root->AddComponent<SceneManager>();
    root->AddComponent<SetUpScene>();
}

void BuildTitle(Engine::Runtime& rt, Engine::Scene&) {
    Engine::GameObject* root = rt.CreateObject("Title");
    root->AddComponent<SceneManager>();
    root->AddComponent<TitleScene>();
}

}  // namespace

void MakeAppManager(Engine::Runtime& rt) {
    // Kept across scene changes: one a run, made by whichever scene comes first.
    if (rt.FindObjectOfType<AppManager>(true)) return;
    rt.CreateObject("AppManager")->AddComponent<AppManager>();
}

void Register(Engine::Runtime& runtime) {
    runtime.resources().SetContentRoot(ContentFolder());
    RegisterItemPictures(runtime);
    RegisterItemTemplate(runtime);
    runtime.RegisterScene(kStartupScene, BuildStartup);
    runtime.RegisterScene("title", BuildTitle);
    runtime.RegisterScene("game_01", BuildGameScene);
}

}  // namespace Velbrook::Content
