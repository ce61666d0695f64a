/*
 * Runs the game screen's controls: OnCreate binds the widgets by path and hooks the button touches
 * to handlers, which then drive the drawer, the edit modes and sharing. The points counter works
 * in two halves: UpdateUI sets the target matCountLast, and OnUpdate moves matCountCurrent towards
 * it step by step. The edit buttons share isMove and pass each mode on to both the camp and the
 * decoration manager. Widgets may be missing, so their handles are tested before use and a missing
 * part drops only its own effect.
 */
#include "ui/UIManager.h"

#include <algorithm>
#include <filesystem>

#include "camp/CampBace.h"
#include "camp/CampManager.h"
#include "deco/DecoManager.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "field/InputExtensions.h"
#include "field/SoundManager.h"
#include "game/GameManager.h"

namespace Velbrook {

namespace {
// The order the drawer visits the menus in: the return button closes them in this order.
constexpr UIManager::Menu kMenus[] = {UIManager::Menu::Collection, UIManager::Menu::Camp, UIManager::Menu::Bag,
                                      UIManager::Menu::Gacha};
}  // namespace

namespace {

// White marks an edit button as idle, green as the mode now active.
const Engine::Color kWhite{1, 1, 1, 1};
const Engine::Color kGreen{0, 1, 0, 1};

Engine::GameObject* PartObject(Engine::GameObject& root, const char* path) {
    Engine::Transform* t = root.transform().Find(path);
    return t ? t->gameObject() : nullptr;
}

// When the path finds nothing the field stays empty without any report, so code using these fields
// has to test them.
template <class T>
void FindPart(Engine::Handle<T>& field, Engine::GameObject& root, const char* path) {
    if (field) return;  // set in the scene
    if (Engine::GameObject* obj = PartObject(root, path)) {
        // A GameObject is not a component of itself, so it is stored directly; for other types the
        // component is looked up on the found object.
        if constexpr (std::is_same_v<T, Engine::GameObject>) field = obj;
        else field = obj->GetComponent<T>();
    }
}

void Tint(const Engine::Handle<Engine::Image>& image, Engine::Color c) {
    if (image) image->color = c;
}

}  // namespace

std::string UIManager::FormatPoints(int32_t points) {
    // Widened before negating: the positive of -2147483648 does not fit in 32 bits.
    const int64_t wide = points;
    const std::string digits = std::to_string(wide < 0 ? -wide : wide);
    // The sign stays out of the digits, or -123 would be grouped as -,123.
    std::string out = wide < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the count of digits left is a multiple of three, but not in front:
        // 1234567 gets one at i = 1 (6 left) and i = 4 (3 left), giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The paths must match the names of the child objects. One object can fill two fields, as
// status/matNum does with its text and its tween. collectionMenu and gachaMenu are not looked up
// here and keep whatever they already hold.
void UIManager::FindParts() {
    Engine::GameObject& self = *gameObject();
    FindPart(matNum, self, "status/matNum");
    FindPart(materialGetAnimation, self, "status/matNum");
    FindPart(tweenMatEffect, self, "status/matEffect");
    FindPart(matEffectText, self, "status/matEffect/matEffectText");
    FindPart(LevelUpAnimation, self, "levels");
    FindPart(chestLevel, self, "levels/chest/chestLevel");
    FindPart(bagLevel, self, "levels/goods/bagLevel");
    FindPart(oarLevel, self, "levels/oar/oarLevel");
    FindPart(filterObj, self, "filterObj");
    FindPart(openMenuAnimation, self, "drawer");
    FindPart(menuButton, self, "drawer/menuButton");
    FindPart(menuContent, self, "drawer/menuContent");
    FindPart(returnButton, self, "drawer/menuContent/returnButton");
    FindPart(collectionButton, self, "drawer/menuContent/collectionButton");
    FindPart(campButton, self, "drawer/menuContent/campButton");
    FindPart(bagButton, self, "drawer/menuContent/bagButton");
    FindPart(gachaButton, self, "drawer/menuContent/gachaButton");
    FindPart(campEditMenu, self, "campEditMenu");
    FindPart(editMove, self, "campEditMenu/editMove");
    FindPart(editRotate, self, "campEditMenu/editRotate");
    FindPart(editChange, self, "campEditMenu/editChange");
    FindPart(editDelete, self, "campEditMenu/editDelete");
    FindPart(shareButton, self, "shareButton");
    FindPart(bagMenu, self, "BagMenu");
    FindPart(campMenu, self, "CampMenu");
}

void UIManager::OnCreate() {
    // Has to run before WireTouches, which skips empty handles and is not repeated later in this
    // class, and before the tweens are set up below.
    FindParts();
    WireTouches();
    DrawFilter(false);
    if (menuContent) menuContent->SetActive(false);
    if (campEditMenu) campEditMenu->SetActive(false);
    for (auto* tween : {&materialGetAnimation, &LevelUpAnimation, &openMenuAnimation, &tweenMatEffect})
        if (*tween) (*tween)->SetUp();
}

void UIManager::WireTouches() {
    // The subscriptions hold a handle instead of a bare this and test it on each touch, so a click
    // that comes after the HUD is gone does nothing.
    Engine::Handle<UIManager> me = this;
    auto wire = [me](const Engine::Handle<Engine::Image>& image, void (UIManager::*handler)()) {
        if (!image) return;
        Input::InputExtensions::OnTouchEvent(image.Get())->clickEvent.Subscribe([me, handler](const Input::TouchEventArgs&) {
            if (me) (me.Get()->*handler)();
        });
    };
    wire(menuButton, &UIManager::OpenMenu);
    wire(returnButton, &UIManager::CloseMenu);
    wire(collectionButton, &UIManager::OpenCollection);
    wire(campButton, &UIManager::OpenCamp);
    wire(bagButton, &UIManager::OpenBag);
    wire(gachaButton, &UIManager::OpenGacha);
    wire(editMove, &UIManager::EditMove);
    wire(editRotate, &UIManager::EditRotate);
    wire(editChange, &UIManager::EditChange);
    wire(shareButton, &UIManager::Share);
}

void UIManager::DrawFilter(bool shown) {
    if (filterObj) filterObj->SetActive(shown);
}

// ------------------------------------------------------------------ points counter

void UIManager::UpdateUI(const PlayerData&) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The total comes from the game manager, not from the argument, so the manager must already
    // hold the new points when this is called.
    matCountLast = gm->GetPoint();
    // A shown count of 0 means nothing shown yet, so the first total appears at once with no pop.
    // A lower total leaves at the next line, and OnUpdate then brings the counter down.
    if (matCountCurrent == 0) matCountCurrent = matCountLast;
    if (matCountCurrent >= matCountLast) return;
    // The label gives the whole gap still to count, not just the latest gain: with 120 shown and
    // the total raised from 150 to 170, it reads +50.
    if (materialGetAnimation) materialGetAnimation->Play(false);
    // Both are counts of points (at most ITEM_MAX-bounded int32 totals), so the gap fits in 64 bits.
    if (matEffectText) matEffectText->text = "+" + std::to_string(int64_t{matCountLast} - matCountCurrent);
    if (tweenMatEffect) tweenMatEffect->Play(false);
}

void UIManager::OnUpdate() {
    // Only gains are counted up; a first showing or a fall in the total jumps straight to the new
    // value.
    if (matCountCurrent == 0 || matCountCurrent >= matCountLast) {
        matCountCurrent = matCountLast;
    } else {
        // Each step covers about a tenth of the gap, so the count slows near the end yet still
        // arrives: a gap of 100 moves by 11, a gap of 10 by 2, and a smaller one by 1.
        const int64_t d = int64_t{matCountLast} - matCountCurrent;
        // d / 10 + 1 is at most d here, so the counter never passes the total.
        matCountCurrent = static_cast<int32_t>(matCountCurrent + (d >= 10 ? d / 10 + 1 : 1));
    }
    if (matNum) matNum->text = FormatPoints(matCountCurrent);
}

// ------------------------------------------------------------------ camp levels

void UIManager::CampLevelUp() {
    if (LevelUpAnimation) LevelUpAnimation->Play(false);
    UpdateCamp();
}

void UIManager::UpdateCamp() {
    GameManager* gm = GameManager::Instance();
    // Without a camp manager the three texts keep what they showed, and a later call has to fill
    // them.
    if (!gm || !gm->CampManager) return;
    const CampManager& camp = *gm->CampManager;
    if (chestLevel) chestLevel->text = std::to_string(camp.GetChestLevel());
    if (bagLevel) bagLevel->text = std::to_string(camp.GetBagLevel());
    if (oarLevel) oarLevel->text = std::to_string(camp.GetOarLevel());
}

// ------------------------------------------------------------------ drawer and menus

void UIManager::PlaySE(int index) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(index);
}

void UIManager::OpenMenu() {
    // Stays hidden while the drawer is out; the callback in CloseMenu brings it back.
    if (menuButton) menuButton->gameObject()->SetActive(false);
    if (openMenuAnimation) openMenuAnimation->Play(false);
    if (menuContent) menuContent->SetActive(true);
    PlaySE(SoundManager::kMenuOpen);
}

void UIManager::CloseMenu() {
    Engine::Handle<UIManager> me = this;
    // Handed to the tween as a callback so the content is not hidden before the drawer has
    // finished closing; the HUD may be gone by then, hence the test. With no tween it runs at
    // once, or the menu button would stay hidden.
    auto closed = [me] {
        if (!me) return;
        if (me->menuButton) me->menuButton->gameObject()->SetActive(true);
        if (me->menuContent) me->menuContent->SetActive(false);
    };
    if (openMenuAnimation) openMenuAnimation->PlayWait(true, closed);
    else closed();
    // Every menu, open or not: a Close() also ends what the menu started (edits, the camera).
    for (Menu m : kMenus) CloseOne(m);
    PlaySE(SoundManager::kMenuClose);
}

// Lets Toggle tell a missing menu from a closed one, since IsOpen answers false for both.
bool UIManager::Has(Menu menu) const {
    switch (menu) {
        case Menu::Collection: return static_cast<bool>(collectionMenu);
        case Menu::Camp: return static_cast<bool>(campMenu);
        case Menu::Bag: return static_cast<bool>(bagMenu);
        case Menu::Gacha: return static_cast<bool>(gachaMenu);
    }
    return false;
}

bool UIManager::IsOpen(Menu menu) const {
    switch (menu) {
        case Menu::Collection: return collectionMenu && collectionMenu->IsOpen();
        case Menu::Camp: return campMenu && campMenu->IsOpen();
        case Menu::Bag: return bagMenu && bagMenu->IsOpen();
        case Menu::Gacha: return gachaMenu && gachaMenu->IsOpen();
    }
    return false;
}

// Does not close the other menus; Toggle does that beforehand, so go through it to keep a single
// menu open.
void UIManager::OpenOne(Menu menu) {
    switch (menu) {
        case Menu::Collection: if (collectionMenu) collectionMenu->Open(); break;
        case Menu::Camp: if (campMenu) campMenu->Open(); break;
        case Menu::Bag: if (bagMenu) bagMenu->Open(); break;
        case Menu::Gacha: if (gachaMenu) gachaMenu->Open(); break;
    }
}

// Does not ask IsOpen first and skips a missing menu, which lets CloseMenu run it over all of
// kMenus.
void UIManager::CloseOne(Menu menu) {
    switch (menu) {
        case Menu::Collection: if (collectionMenu) collectionMenu->Close(); break;
        case Menu::Camp: if (campMenu) campMenu->Close(); break;
        case Menu::Bag: if (bagMenu) bagMenu->Close(); break;
        case Menu::Gacha: if (gachaMenu) gachaMenu->Close(); break;
    }
}

// The other open menus close first, even if the requested one is missing. With Camp open, a touch
// on Bag closes Camp and opens Bag; a second touch on Bag closes it and leaves none open.
void UIManager::Toggle(Menu menu) {
    for (Menu m : kMenus)
        if (m != menu && IsOpen(m)) CloseOne(m);
    if (!Has(menu)) return;
    if (IsOpen(menu)) CloseOne(menu);
    else OpenOne(menu);
}

// ------------------------------------------------------------------ edit pop-up

void UIManager::SetEditStart() {
    Tint(editRotate, kWhite);
    Tint(editMove, kWhite);
    if (campEditMenu) campEditMenu->SetActive(true);
}

void UIManager::SetEditMenu(CampBace* camp) {
    if (camp) PlaceEditMenu(camp->transform().position());
}

void UIManager::SetEditMenu(DecoBase* deco) {
    if (!deco) return;
    PlaceEditMenu(deco->transform().position());
    if (editDelete) editDelete->gameObject()->SetActive(!deco->Changed());
}

// Moves and resizes the pop-up but does not show it; SetEditStart does that.
void UIManager::PlaceEditMenu(Engine::Vector3 world) {
    Engine::Camera* cam = Engine::Camera::main();
    if (!cam || !campEditMenu) return;
    // Aims 3 world units above the object's position along y, so the pop-up floats over it.
    const Engine::Vector3 screen = cam->WorldToScreenPoint(world + Engine::Vector3{0, 3, 0});
    auto* rect = campEditMenu->GetComponent<Engine::RectTransform>();
    if (!rect) return;
    // The pop-up's rectangle is placed in canvas units from the canvas's bottom-left corner,
    // which is the letterboxed picture's corner, not the screen's.
    Engine::Canvas* canvas = Engine::Canvas::Of(*campEditMenu);
    // Screen pixels turn into canvas units by taking off the picture's corner and dividing by the
    // scale: pixel 500 with a corner at 100 and a scale of 2 gives 200. The fallback of 1 avoids
    // dividing by zero.
    const float scale = canvas && canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
    const Engine::Rect area = canvas ? canvas->PixelRect() : Engine::Rect{};
    // With both anchors on one corner, sizeDelta is the real size and anchoredPosition counts from
    // that corner, as the sums below assume.
    rect->anchorMin = rect->anchorMax = {0, 0};
    // As wide as the buttons it shows (delete and present only over a decoration), with the
    // margin of the first on both sides.
    float left = -1, right = 0;
    for (Engine::Transform* child : campEditMenu->transform().children()) {
        auto* button = child->gameObject()->GetComponent<Engine::RectTransform>();
        if (!button || !child->gameObject()->activeSelf()) continue;
        // A left of -1 means no active button has been seen yet, so the first one sets it and the
        // later ones can only lower it.
        left = left < 0 ? button->anchoredPosition.x : std::min(left, button->anchoredPosition.x);
        right = std::max(right, button->anchoredPosition.x + button->sizeDelta.x);
    }
    // Buttons at 10 and 70, each 50 wide, give left 10 and right 120, so a width of 130. With no
    // active button the old width stays.
    if (left >= 0) rect->sizeDelta.x = right + left;
    // Kept whole on the picture: over an object near an edge the pop-up would otherwise hang
    // out of it with buttons nobody can press.
    auto inside = [](float at, float size, float pivot, float span) {
        // The pivot splits the size around the point: size 200, pivot 0.5 and span 800 allow 100
        // to 700. A size above the span would put the lower bound over the upper one, which
        // std::clamp does not permit.
        return size <= span ? std::clamp(at, size * pivot, span - size * (1 - pivot)) : at;
    };
    rect->anchoredPosition = {inside((screen.x - area.x) / scale, rect->sizeDelta.x, rect->pivot.x, area.width / scale),
                              inside((screen.y - area.y) / scale, rect->sizeDelta.y, rect->pivot.y, area.height / scale)};
}

void UIManager::EndCampEdit() {
    if (campEditMenu) campEditMenu->SetActive(false);
    // Cleared so that the first EditMove of the next edit turns moving on, not off.
    isMove = false;
}

void UIManager::EditMove() {
    // Works as a switch, flipped before the branch reads it: one touch starts moving, the next
    // puts both managers back to plain edit.
    isMove = !isMove;
    GameManager* gm = GameManager::Instance();
    CampManager* camp = gm ? gm->CampManager.Get() : nullptr;
    DecoManager* decos = gm ? gm->DecoManager.Get() : nullptr;
    if (isMove) {
        Tint(editMove, kGreen);
        Tint(editRotate, kWhite);
        if (camp) camp->SetEditMove();
        if (decos) decos->SetEditMove();
    } else {
        Tint(editMove, kWhite);
        Tint(editRotate, kWhite);
        if (camp) camp->SetEdit();
        if (decos) decos->SetEdit();
    }
}

void UIManager::EditRotate() {
    // Leaves move mode, so a later touch on EditMove starts moving again. Rotating is no switch: a
    // second touch just selects it again.
    isMove = false;
    Tint(editRotate, kGreen);
    Tint(editMove, kWhite);
    GameManager* gm = GameManager::Instance();
    if (gm && gm->CampManager) gm->CampManager->SetEditRotate();
    if (gm && gm->DecoManager) gm->DecoManager->SetEditRotate();
}

void UIManager::EditChange() {
    GameManager* gm = GameManager::Instance();
    CampManager* camp = gm ? gm->CampManager.Get() : nullptr;
    DecoManager* decos = gm ? gm->DecoManager.Get() : nullptr;
    // Both managers get the change before either goes back to plain edit below; the edit then goes
    // on with neither mode button lit.
    if (camp) camp->SetEditChange();
    if (decos) decos->SetEditChange();
    isMove = false;
    Tint(editMove, kWhite);
    Tint(editRotate, kWhite);
    if (camp) camp->SetEdit();
    if (decos) decos->SetEdit();
}

// ------------------------------------------------------------------ share

void UIManager::Share() { StartRoutine(_Share()); }

// A coroutine, so waiting for the picture costs one check per frame and does not block the game.
Engine::Routine UIManager::_Share() {
    Engine::Runtime& rt = Engine::Runtime::Current();
    const std::string path = (std::filesystem::path(rt.dataDir()) / "image.png").string();
    std::error_code ec;
    // The old picture has to go first: the loop below takes the file's existence as the sign that
    // the new capture has landed. The error_code form keeps a failed removal from throwing.
    std::filesystem::remove(path, ec);
    // Takes the bare name while path adds dataDir(); both must lead to the same file, or the wait
    // does not end.
    rt.capture().CaptureScreenshot("image.png");
    // No time limit: a capture that never lands keeps this waiting, as the platform's would.
    while (!std::filesystem::exists(path, ec)) co_await Engine::Wait::NextFrame();
    rt.share().Share("aaa", "", path);
}

}  // namespace Velbrook
