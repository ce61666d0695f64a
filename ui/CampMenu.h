#pragma once
// The camp window, from which the player develops the camp: the camp page (a row per building
// with its level, the price of the next level, its icon and a level-up button), the decoration
// page (a row per decoration: icon, name, description, price, placed over owned, buy and
// place-from-stock buttons) and the sent-presents page. While it is open the game is in its
// editing mode (IsEdit): buildings and decorations can be selected on the planet and edited
// through the HUD's pop-up. Closing it ends every edit. The HUD toggles it (UIManager::OpenCamp).
//
// Its parts are children of its object found by name at creation unless set in the scene; the
// pop-up's editDelete and editPresent buttons belong to the HUD and are set by the scene.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/TweenAnimation.h"

namespace Velbrook {

struct DecoData;

class CampMenu : public Engine::Behaviour<CampMenu> {
public:
    enum class State { None = 0, Camp = 1, Deco = 2, Send = 3 };
    static inline const char* const kDecoRowTemplate = "UI/DecoRow";
    static inline const char* const kPresentRowTemplate = "UI/PresentRow";
    // The camp page's rows by index: the ore works, the goods stand, the chest.
    static inline const char* const kCampRowNames[3] = {"Oar", "Goods", "Chest"};

    Engine::Handle<Engine::GameObject> lineObj;
    Engine::Handle<Engine::GameObject> windowObj;
    Engine::Handle<TweenAnimation> openAnime;
    Engine::Handle<Engine::Text> allpoint;
    std::array<Engine::Handle<Engine::GameObject>, 3> camps;
    Engine::Handle<Engine::GameObject> campObj;
    Engine::Handle<Engine::GameObject> decoObj;
    Engine::Handle<Engine::GameObject> presentObj;
    Engine::Handle<Engine::GameObject> presentItem;
    Engine::Handle<Engine::RectTransform> presentParent;
    Engine::Handle<Engine::GameObject> decoItem;
    Engine::Handle<Engine::Image> campButtorn;
    Engine::Handle<Engine::Image> decoButtorn;
    Engine::Handle<Engine::RectTransform> decoParent;
    Engine::Handle<Engine::Image> editDelete;
    Engine::Handle<Engine::Image> editPresent;
    Engine::Handle<Engine::Button> sendButton;
    State state = State::None;
    std::vector<Engine::Handle<Engine::GameObject>> decoObjList;  // rows, in the catalogue's order
    bool connecting = false;

    bool IsOpen() const { return windowObj && windowObj->activeInHierarchy(); }
    bool IsEdit() const { return state != State::None; }

    void Open();
    void Close();
    void SetCampMenu();
    void SetDecoMenu();
    void SetUpDeco();
    void UpdateDeco();
    // The sent-presents page's rows come with the online features; the page itself is empty.
    void SetUpPresent() {}
    // A decoration row's buy and place buttons; each refuses silently what cannot be done.
    void Buy(int32_t decoID);
    void Place(int32_t decoID);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void FindParts();
    void WireTouches();
    void UpdateCamp();
    void TintTabs();
    void DeleteEdited();
};

}  // namespace Velbrook
