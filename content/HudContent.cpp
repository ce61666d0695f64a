#include "content/HudContent.h"

#include "content/UiLayout.h"
#include "engine/core/Check.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Text.h"
#include "field/CameraManager.h"
#include "online/SendMenu.h"
#include "ui/BagMenu.h"
#include "ui/CampMenu.h"
#include "ui/UIManager.h"

namespace Velbrook::Content {

namespace {

// The camp page's rows in the camp window's order, named as CampMenu finds them.
struct CampRowText {
    const char* name;
    const char* title;
    const char* info;
};
const CampRowText kCampRows[] = {
    {"Oar", "採掘場", "ひらけた土地が広がる"},
    {"Goods", "道具屋", "バッグに入る数が増える"},
    {"Chest", "宝箱", "毎分のポイントが増える"},
};

}  // namespace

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
    Engine::Transform* rows = (*camp)->transform().Find("windowObj/campObj/rows");
    Engine::GameObject* rowTemplate = rt.resources().LoadTemplate("UI/CampRow");
    VELBROOK_CHECK(rows && rowTemplate, "UI/CampMenu has no camp rows or no row template");
    for (const CampRowText& r : kCampRows) {
        Engine::GameObject* row = rt.Instantiate(*rowTemplate, rows);
        row->name = r.name;
        row->transform().Find("title")->gameObject()->GetComponent<Engine::Text>()->text = r.title;
        row->transform().Find("info")->gameObject()->GetComponent<Engine::Text>()->text = r.info;
    }
    auto* campMenu = (*camp)->AddComponent<CampMenu>();
    // The pop-up's delete and present buttons are the HUD's; the camp window handles their presses.
    auto popUpButton = [popUp](const char* name) {
        Engine::Transform* t = popUp->Find(name);
        VELBROOK_CHECK(t, std::string("UI/HUD's campEditMenu has no ") + name);
        return t->gameObject()->GetComponent<Engine::Image>();
    };
    campMenu->editDelete = popUpButton("editDelete");
    campMenu->editPresent = popUpButton("editPresent");

    // The send window over everything else of the HUD: it opens from the pop-up, which the
    // opening hides, and closes from the camp window's tabs, which it leaves uncovered.
    auto send = BuildUi(rt, "UI/SendMenu", &root->transform());
    VELBROOK_CHECK(send, send.error().c_str());
    auto sendPart = [&send](const char* path) {
        Engine::Transform* t = (*send)->transform().Find(path);
        VELBROOK_CHECK(t, std::string("UI/SendMenu has no ") + path);
        return t->gameObject();
    };
    auto* sendMenu = (*send)->AddComponent<SendMenu>();
    sendMenu->windowObj = sendPart("windowObj");
    sendMenu->openAnime = sendPart("windowObj")->GetComponent<TweenAnimation>();
    sendMenu->inputField = sendPart("windowObj/panel/inputField")->GetComponent<Engine::InputField>();
    sendMenu->sendButton = sendPart("windowObj/panel/sendButton")->GetComponent<Engine::Button>();
    sendMenu->sampleImage = sendPart("windowObj/panel/iconFrame/sampleImage")->GetComponent<Engine::Image>();
    sendMenu->nameText = sendPart("windowObj/panel/nameText")->GetComponent<Engine::Text>();
    sendMenu->defaultText = sendPart("windowObj/panel/inputField/defaultText")->GetComponent<Engine::Text>();
    campMenu->sendMenu = sendMenu;

    // After its parts: the HUD finds them (the bag window among them) by name when created.
    gm.UIManager = root->AddComponent<UIManager>();
}

}  // namespace Velbrook::Content
