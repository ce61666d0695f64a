#include "content/HudContent.h"

#include "content/UiLayout.h"
#include "engine/core/Check.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "field/CameraManager.h"
#include "ui/BagMenu.h"
#include "ui/CampMenu.h"
#include "ui/UIManager.h"

namespace Velbrook::Content {

void BuildHud(Engine::Runtime& rt, GameManager& gm) {
    auto hud = BuildUi(rt, "UI/HUD", nullptr);
    VELBROOK_CHECK(hud, hud.error().c_str());
    Engine::GameObject* root = *hud;
    // Above the canvas of the gesture panel: where the HUD has a control it takes the touch, and
    // everywhere else the touch falls through to the field.
    root->AddComponent<Engine::GraphicRaycaster>();
    if (gm.CameraManager) root->GetComponent<Engine::Canvas>()->worldCamera = gm.CameraManager->Camera();

    auto bag = BuildUi(rt, "UI/BagMenu", &root->transform());
    VELBROOK_CHECK(bag, bag.error().c_str());
    auto* bagMenu = (*bag)->AddComponent<BagMenu>();
    bagMenu->player = rt.Find("Player");

    // The camp window under the edit pop-up, so that the pop-up stays on top where they meet.
    auto camp = BuildUi(rt, "UI/CampMenu", &root->transform());
    VELBROOK_CHECK(camp, camp.error().c_str());
    Engine::Transform* popUp = root->transform().Find("campEditMenu");
    VELBROOK_CHECK(popUp, "UI/HUD has no campEditMenu");
    (*camp)->transform().SetSiblingIndex(popUp->GetSiblingIndex());
    auto* campMenu = (*camp)->AddComponent<CampMenu>();
    // The pop-up's delete and present buttons are the HUD's; the camp window handles their presses.
    auto popUpButton = [popUp](const char* name) {
        Engine::Transform* t = popUp->Find(name);
        VELBROOK_CHECK(t, std::string("UI/HUD's campEditMenu has no ") + name);
        return t->gameObject()->GetComponent<Engine::Image>();
    };
    campMenu->editDelete = popUpButton("editDelete");
    campMenu->editPresent = popUpButton("editPresent");

    // After its parts: the HUD finds them (the bag window among them) by name when created.
    gm.UIManager = root->AddComponent<UIManager>();
}

}  // namespace Velbrook::Content
