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
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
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

// The title card (content/UI/Title.json): the game's icon and name, and the loading bar of the
// game scene loading behind it.
void BuildTitle(Engine::Runtime& rt, Engine::Scene&) {
    Engine::GameObject* root = rt.CreateObject("TitleFlow");
    root->AddComponent<SceneManager>();
    auto* title = root->AddComponent<TitleScene>();
    auto screen = BuildUi(rt, "UI/Title", nullptr);
    VELBROOK_CHECK(screen, screen.error().c_str());
    Engine::Transform& t = (*screen)->transform();
    if (Engine::Transform* fill = t.Find("loading/track/inset/loadingFill"))
        title->loadingFill = fill->gameObject()->GetComponent<Engine::RectTransform>();
    if (Engine::Transform* text = t.Find("loading/loadingText"))
        title->loadingText = text->gameObject()->GetComponent<Engine::Text>();
}

// The game's icon as the title shows it, "Icons/velbrook-256".
void RegisterTitleIcon(Engine::Runtime& rt) {
    std::vector<Engine::Sprite> icon = LoadIcons(rt.resources(), "Icons", {{"velbrook-256", 0x9fd88affu}}, "game icon");
    for (Engine::Sprite& s : icon) s.width = s.height = 256;
    rt.resources().RegisterSprites("Icons", std::move(icon));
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
    RegisterTitleIcon(runtime);
    runtime.RegisterScene(kStartupScene, BuildStartup);
    runtime.RegisterScene("title", BuildTitle);
    runtime.RegisterScene("game_01", BuildGameScene);
}

}  // namespace Velbrook::Content
