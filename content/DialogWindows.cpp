#include "content/DialogWindows.h"

#include <string>
#include <type_traits>

#include "content/UiLayout.h"
#include "engine/core/Check.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"

namespace Velbrook::Content {

namespace {

Engine::GameObject* Window(Engine::Runtime& rt, const std::string& path, Engine::Camera* camera) {
    auto built = BuildUi(rt, path, nullptr);
    VELBROOK_CHECK(built, built ? std::string() : built.error());
    Engine::GameObject* root = *built;
    auto* canvas = root->GetComponent<Engine::Canvas>();
    VELBROOK_CHECK(canvas, path + ": the window's root is no canvas");
    canvas->worldCamera = camera;
    root->AddComponent<Engine::GraphicRaycaster>();
    return root;
}

// The part of the window at a child path; a layout without it stops the program.
template <class T>
T* Part(Engine::GameObject& root, const std::string& path) {
    Engine::Transform* t = root.transform().Find(path);
    VELBROOK_CHECK(t, root.name + ": no part \"" + path + "\"");
    if constexpr (std::is_same_v<T, Engine::GameObject>) {
        return t->gameObject();
    } else {
        T* part = t->gameObject()->GetComponent<T>();
        VELBROOK_CHECK(part, root.name + ": the part \"" + path + "\" lacks its component");
        return part;
    }
}

Engine::Camera* MainCamera(Engine::Runtime& rt) {
    for (Engine::Camera* camera : rt.FindObjectsOfType<Engine::Camera>(true))
        if (camera->gameObject()->CompareTag("MainCamera")) return camera;
    return nullptr;
}

}  // namespace

DialogWindows BuildDialogWindows(Engine::Runtime& rt, GameManager& gm) {
    Engine::Camera* camera = MainCamera(rt);
    DialogWindows windows;

    Engine::GameObject* name = Window(rt, "UI/NameInput", camera);
    windows.nameInput = name->AddComponent<NameInput>();
    windows.nameInput->windowObj = Part<Engine::GameObject>(*name, "windowObj");
    windows.nameInput->openAnime = Part<TweenAnimation>(*name, "windowObj");
    windows.nameInput->inputField = Part<Engine::InputField>(*name, "windowObj/panel/inputField");
    windows.nameInput->decideButton = Part<Engine::Button>(*name, "windowObj/panel/decideButton");
    gm.NameInput = windows.nameInput;

    Engine::GameObject* dialog = Window(rt, "UI/CommonDialog", camera);
    windows.commonDialog = dialog->AddComponent<CommonDialog>();
    windows.commonDialog->windowObj = Part<Engine::GameObject>(*dialog, "windowObj");
    windows.commonDialog->openAnime = Part<TweenAnimation>(*dialog, "windowObj");
    windows.commonDialog->messageText = Part<Engine::Text>(*dialog, "windowObj/panel/messageText");
    windows.commonDialog->yesButton = Part<Engine::Button>(*dialog, "windowObj/panel/yesButton");
    windows.commonDialog->noButton = Part<Engine::Button>(*dialog, "windowObj/panel/noButton");
    windows.commonDialog->singleButton = Part<Engine::Button>(*dialog, "windowObj/panel/singleButton");

    Engine::GameObject* tutorial = Window(rt, "UI/Tutorial", camera);
    windows.tutorial = tutorial->AddComponent<TutorialManager>();
    Engine::GameObject* slides = Part<Engine::GameObject>(*tutorial, "slideParent");
    windows.tutorial->slideParent = slides;
    // The slides are slide0, slide1, ... in order; the tap area lies over all of them.
    for (int i = 0;; ++i) {
        Engine::Transform* s = slides->transform().Find("slide" + std::to_string(i));
        if (!s) break;
        windows.tutorial->slide.emplace_back(s->gameObject());
    }
    VELBROOK_CHECK(!windows.tutorial->slide.empty(), "UI/Tutorial: no slides");
    windows.tutorial->screen = Part<Engine::RectTransform>(*tutorial, "slideParent/screen");
    return windows;
}

}  // namespace Velbrook::Content
