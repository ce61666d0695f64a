#pragma once
// The game screen's heads-up display: the points counter with its count-up and gain pop, the
// three building levels, the drawer of menu buttons that keeps at most one menu open, the
// floating edit pop-up over the building under edit, the full-screen filter overlay and the
// screenshot share. The game manager holds the one instance (GameManager::UIManager).
//
// Its widgets are children of its own object, found by name at creation (see kParts in the
// source): each field is the object or widget of that name.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "records/PlayerData.h"
#include "ui/BagMenu.h"
#include "ui/CampMenu.h"
#include "ui/CollectionMenu.h"
#include "ui/CommonDialog.h"
#include "ui/GachaMenu.h"
#include "ui/MessageMenu.h"
#include "ui/NameInput.h"
#include "ui/TweenAnimation.h"

namespace Velbrook {

class CampBace;
class DecoBase;

class UIManager : public Engine::Behaviour<UIManager> {
public:
    Engine::Handle<Engine::Text> matNum;
    Engine::Handle<TweenAnimation> LevelUpAnimation;
    Engine::Handle<TweenAnimation> materialGetAnimation;
    Engine::Handle<Engine::GameObject> filterObj;
    Engine::Handle<Engine::Text> oarLevel;
    Engine::Handle<Engine::Text> chestLevel;
    Engine::Handle<Engine::Text> bagLevel;
    int32_t matCountCurrent = 0;  // points the counter shows now; 0: nothing shown yet
    int32_t matCountLast = 0;     // points total the counter runs towards
    Engine::Handle<TweenAnimation> openMenuAnimation;
    Engine::Handle<Engine::Image> menuButton;
    Engine::Handle<Engine::Image> returnButton;
    Engine::Handle<Engine::GameObject> menuContent;
    Engine::Handle<Velbrook::CollectionMenu> collectionMenu;
    Engine::Handle<Engine::Image> collectionButton;
    Engine::Handle<Engine::Image> campButton;
    Engine::Handle<Velbrook::CampMenu> campMenu;
    Engine::Handle<Velbrook::BagMenu> bagMenu;
    Engine::Handle<Engine::Image> bagButton;
    Engine::Handle<Engine::GameObject> campEditMenu;
    Engine::Handle<Engine::Image> editMove;
    Engine::Handle<Engine::Image> editRotate;
    Engine::Handle<Engine::Image> editChange;
    Engine::Handle<Engine::Image> editDelete;
    Engine::Handle<Velbrook::GachaMenu> gachaMenu;
    Engine::Handle<Engine::Image> gachaButton;
    bool isMove = false;
    Engine::Handle<TweenAnimation> tweenMatEffect;
    Engine::Handle<Engine::Text> matEffectText;
    Engine::Handle<Velbrook::NameInput> NameInput;        // opened by the game manager on first start
    Engine::Handle<Velbrook::CommonDialog> commonDialog;  // every message dialog of the game
    Engine::Handle<Velbrook::MessageMenu> messageMenu;    // a received present's message; set in the scene
    Engine::Handle<Engine::Image> shareButton;  // the control that starts Share()

    // The four menus the drawer toggles, in the order their buttons and the return button visit
    // them.
    enum class Menu { Collection = 0, Camp = 1, Bag = 2, Gacha = 3 };

    // Write-only: shows or hides filterObj.
    void DrawFilter(bool shown);

    void UpdateUI(const PlayerData& playerData);
    void CampLevelUp();
    void UpdateCamp();
    void SetEditStart();
    void SetEditMenu(CampBace* camp);
    // Also shows editDelete exactly while the decoration has no uncommitted move or turn.
    void SetEditMenu(DecoBase* deco);
    void EndCampEdit();
    void Share();

    // Touch handlers (wired at creation to the click events of the buttons of the same name).
    void OpenMenu();
    void CloseMenu();
    void OpenCollection() { Toggle(Menu::Collection); }
    void OpenCamp() { Toggle(Menu::Camp); }
    void OpenBag() { Toggle(Menu::Bag); }
    void OpenGacha() { Toggle(Menu::Gacha); }
    void EditMove();
    void EditRotate();
    void EditChange();

    // The camp menu is in one of its pages: the only time a building or decoration edit starts.
    bool IsCampEdit() const { return campMenu && campMenu->IsEdit(); }

    // Whether the menu is open; false for a menu the HUD has none of.
    bool IsOpen(Menu menu) const;

    // "#,0": digit groups of three separated by commas, no decimals.
    static std::string FormatPoints(int32_t points);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    // The drawer's reach into each menu, by its field; a menu the HUD has none of neither opens
    // nor reports open. Adding a menu is a case in each.
    bool Has(Menu menu) const;
    void OpenOne(Menu menu);
    void CloseOne(Menu menu);
    void Toggle(Menu menu);
    void FindParts();
    void WireTouches();
    void PlaceEditMenu(Engine::Vector3 world);
    void PlaySE(int index);
    Engine::Routine _Share();
};

}  // namespace Velbrook
