#include "content/GachaMenuContent.h"

#include "content/UiLayout.h"
#include "engine/core/Check.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "field/CameraManager.h"
#include "field/FieldObject.h"
#include "ui/GachaMenu.h"
#include "ui/UIManager.h"

namespace Velbrook::Content {

namespace {

// The main camera keeps its 50-degree downward look and 50-degree view. From 7 m up and 7.3 m
// short of the machine, the machine's middle (1 m up) lies about a fifth of the picture above
// its centre, clear of the window, which covers the picture's lower part.
const Engine::Vector3 kGachaView{0, 10.0f, -11.0f};

FieldObject* FindMachine(const GameManager& gm) {
    for (Engine::GameObject* o : gm.gameObject()->scene()->HierarchyOrder())
        if (o->name == "GachaMachine")
            if (auto* machine = o->GetComponent<FieldObject>()) return machine;
    return nullptr;
}

Engine::Transform& Part(Engine::GameObject& root, const char* path) {
    Engine::Transform* t = root.transform().Find(path);
    VELBROOK_CHECK(t, std::string("UI/GachaMenu has no ") + path);
    return *t;
}

}  // namespace

void BuildGachaMenu(Engine::Runtime& rt, GameManager& gm) {
    auto built = BuildUi(rt, "UI/GachaMenu", nullptr);
    VELBROOK_CHECK(built, built.error());
    Engine::GameObject& root = **built;
    // Its own canvas over the HUD's, on the letterboxed picture like the field behind it.
    auto* canvas = root.GetComponent<Engine::Canvas>();
    if (gm.CameraManager) canvas->worldCamera = gm.CameraManager->Camera();
    root.AddComponent<Engine::GraphicRaycaster>();

    FieldObject* machine = FindMachine(gm);
    VELBROOK_CHECK(machine, "the lottery window needs the field's GachaMachine");
    auto* menu = root.AddComponent<GachaMenu>();
    menu->lineObj = Part(root, "lineObj").gameObject();
    menu->windowObj = Part(root, "windowObj").gameObject();
    menu->openAnime = Part(root, "windowObj").gameObject()->GetComponent<TweenAnimation>();
    menu->gachaButton = Part(root, "windowObj/gachaButton").gameObject()->GetComponent<Engine::Image>();
    menu->buttonText = Part(root, "windowObj/gachaButton/buttonText").gameObject()->GetComponent<Engine::Text>();
    menu->gachaObj = machine;
    menu->gachaPos = machine->transform().position() + kGachaView;
    if (gm.UIManager) gm.UIManager->gachaMenu = menu;  // the HUD's drawer toggles it
}

}  // namespace Velbrook::Content
