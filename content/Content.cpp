#include "content/Content.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/SceneManager.h"
#include "app/SetUpScene.h"
#include "app/TitleScene.h"
#include "content/FieldContent.h"
#include "content/GameScene.h"
#include "content/Icons.h"
#include "content/UiLayout.h"
#include "content/UiSkin.h"
#include "engine/core/Check.h"
#include "engine/core/Log.h"
#include "online/AppManager.h"

namespace Velbrook::Content {

std::string ContentFolder() {
    if (const char* env = std::getenv("VELBROOK_CONTENT"); env && *env) return env;
    // Where `cmake --install` puts it beside bin/, wherever the prefix is and whatever the
    // working folder; /proc/self/exe has the links of a started link resolved.
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "velbrook" / "content";
        if (std::filesystem::is_directory(installed, ec)) return installed.string();
    }
    return VELBROOK_CONTENT_DIR;
}

namespace {

void BuildStartup(Engine::Runtime& rt, Engine::Scene&) {
    MakeAppManager(rt);
    Engine::GameObject* root = rt.CreateObject("SetUp");
    root->AddComponent<SceneManager>();
    root->AddComponent<SetUpScene>();
}

// The title card: the game's icon and name (content/UI/Title.json), shown while the game scene
// loads behind it.
void BuildTitle(Engine::Runtime& rt, Engine::Scene&) {
    Engine::GameObject* root = rt.CreateObject("Title");
    root->AddComponent<SceneManager>();
    root->AddComponent<TitleScene>();
    rt.resources().RegisterSprites("Icons", LoadIcons(rt.resources(), "Icons", {{"velbrook-128", 0x8fcf7aff}}, "the title's icon"));
    auto card = BuildUi(rt, "UI/Title", nullptr);
    VELBROOK_CHECK(card, card.error().c_str());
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
    if (auto skin = RegisterUiSkin(runtime); !skin) Engine::Log::Error("the windows' skin: " + skin.error());
    runtime.RegisterScene(kStartupScene, BuildStartup);
    runtime.RegisterScene("title", BuildTitle);
    runtime.RegisterScene("game_01", BuildGameScene);
}

}  // namespace Velbrook::Content
