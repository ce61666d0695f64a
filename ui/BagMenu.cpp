/*
 * Fills and refreshes the list of carried items and steers the camera while the bag is in use.
 * OnCreate looks up the window's parts, hides them and ties the button to Recv. Open and Close set
 * forceOpend, which switches the work in OnUpdate on and off, whereas IsOpen asks the window
 * object itself, so the two can differ during the closing tween. UpdateBag redraws from the
 * player's save data, called by the countdown in OnUpdate and by Recv once the bag has been
 * emptied.
 */
#include "ui/BagMenu.h"

#include <cstdlib>

#include "camp/CampManager.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "field/CameraManager.h"
#include "field/InputExtensions.h"
#include "field/SoundManager.h"
#include "game/GameManager.h"
#include "online/FreeUseGate.h"

namespace Velbrook {

namespace {
// Gives null both when the path is not found and when the object there lacks the component, so
// callers test the result before use.
template <class T>
T* Part(Engine::GameObject& root, const char* path) {
    Engine::Transform* t = root.transform().Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}
Engine::GameObject* PartObject(Engine::GameObject& root, const char* path) {
    Engine::Transform* t = root.transform().Find(path);
    return t ? t->gameObject() : nullptr;
}
}  // namespace

std::string BagMenu::Format000(int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    // The size test also keeps the unsigned subtraction from wrapping. 42 has two digits and gets
    // one zero, "042"; 1234 stays as it is. The sign is added afterwards, so -5 gives "-005" and
    // not "0-5".
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return n < 0 ? "-" + digits : digits;
}

void BagMenu::OnCreate() {
    Engine::GameObject& self = *gameObject();
    // Only handles that are still empty are looked up, so a part assigned beforehand is kept.
    if (!lineObj) lineObj = PartObject(self, "lineObj");
    if (!windowObj) windowObj = PartObject(self, "windowObj");
    if (!openAnime) openAnime = self.GetComponent<TweenAnimation>();
    if (!content) content = Part<Engine::RectTransform>(self, "windowObj/list/viewport/content");
    if (!itemObj) itemObj = Engine::Runtime::Current().resources().LoadTemplate(kRowTemplate);
    if (!recvButton) recvButton = Part<Engine::Image>(self, "windowObj/recvButton");
    if (!countText) countText = Part<Engine::Text>(self, "windowObj/countText");
    if (lineObj) lineObj->SetActive(false);
    if (windowObj) windowObj->SetActive(false);
    if (openAnime) openAnime->SetUp();
    if (recvButton) {
        Engine::Handle<BagMenu> me = this;
        Input::InputExtensions::OnTouchEvent(recvButton.Get())->clickEvent.Subscribe([me](const Input::TouchEventArgs&) {
            if (me) me->Recv();
        });
    }
}

void BagMenu::Open() {
    forceOpend = true;
    if (IsOpen()) return;
    if (lineObj) lineObj->SetActive(true);
    if (windowObj) windowObj->SetActive(true);
    if (openAnime) openAnime->Play(false);
}

void BagMenu::Close() {
    // Cleared before the camera is reset: while it is set, OnUpdate gives the camera a new target
    // each frame and would undo SetNormal.
    forceOpend = false;
    GameManager* gm = GameManager::Instance();
    if (gm && gm->CameraManager) gm->CameraManager->SetNormal();
    if (!IsOpen()) return;
    PlayBackwardThenHide(openAnime.Get(), {lineObj, windowObj});
}

void BagMenu::OnUpdate() {
    if (!forceOpend) return;
    time -= static_cast<float>(Engine::Time::deltaTime);
    // Restarts at a full second and drops the overshoot, so a long frame causes one refresh, not
    // several.
    if (time < 0) {
        UpdateBag();
        time = 1;
    }
    GameManager* gm = GameManager::Instance();
    Engine::Camera* cam = Engine::Camera::main();
    if (!gm || !gm->CameraManager || !cam || !player) return;
    // Steps back along the view, then replaces the height, so only x and z come from the view.
    // With the player at (10, 0, 5) and forward (0, -0.6, 0.8) the step gives (10, 8.4, -6.2), and
    // the target becomes (10, 8, -6.2).
    Engine::Vector3 target = player->transform().position() - cam->transform().forward() * kFollowDistance;
    target.y = kFollowHeight;
    gm->CameraManager->SetMoveTarget(target);
}

void BagMenu::UpdateBag() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->PlayerSaveData() || !content) return;
    const auto& bag = *gm->PlayerSaveData()->bagData;
    Engine::Transform& list = content->transform();
    // Testing itemObj as well ends the loop when there is no template; the count would otherwise
    // never grow.
    while (list.childCount() < bag.Count() && itemObj) {
        Engine::GameObject* row = Engine::Instantiate(*itemObj, &list, false);
        row->SetActive(true);
    }
    for (int i = 0; i < list.childCount(); ++i) {
        Engine::GameObject* row = list.GetChild(i)->gameObject();
        // With 2 entries and 5 rows, rows 2 to 4 are hidden here, before bag[i] could be read past
        // its end.
        if (i >= bag.Count()) {
            row->SetActive(false);
            continue;
        }
        row->SetActive(true);
        const ItemNumData& entry = *bag[i];
        if (auto* image = row->GetComponentInChildren<Engine::Image>(true)) {
            const Engine::Sprite* sprite = gm->GetItemSprite("Item_" + std::to_string(entry.itemMaster->itemID));
            // Rows are reused for other items, so without the reset a missing sprite would leave
            // the previous item's picture showing.
            if (sprite) image->sprite = *sprite;
            else image->sprite.reset();
        }
        if (auto* text = row->GetComponentInChildren<Engine::Text>(true))
            text->text = entry.itemMaster->itemName.str() + " × " + std::to_string(entry.num);
    }
    if (countText) {
        const int32_t capacity = gm->CampManager ? gm->CampManager->GetBagMax() : 0;
        countText->text = Format000(gm->GetBagCount()) + " / " + Format000(capacity);
    }
}

void BagMenu::Recv() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->PlayerSaveData()) return;
    Engine::Handle<BagMenu> me = this;
    // The gate sets openCount (and saves); after a video the window may have closed meanwhile,
    // and the receive and the refresh still run.
    FreeUseGate(*gm, kPlacement, [me](FreeUse) {
        // Fetched anew because this may run long after the press. RecvBag comes before UpdateBag
        // so that the list shows the bag as it is afterwards.
        GameManager* manager = GameManager::Instance();
        if (!manager) return;
        manager->RecvBag();
        if (me) me->UpdateBag();
        if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SoundManager::kBagReceive);
    });
}

}  // namespace Velbrook
