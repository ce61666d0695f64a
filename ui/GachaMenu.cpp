#include "ui/GachaMenu.h"

#include "engine/core/Log.h"
#include "field/CameraManager.h"
#include "field/InputExtensions.h"
#include "game/GameManager.h"
#include "online/AdsShow.h"
#include "ui/UIManager.h"

namespace Velbrook {

std::string GachaMenu::ButtonText(int32_t gachaCount) {
    if (gachaCount == 0) return "動画をみてもう一度";
    return "ガチャ\n×" + std::to_string(gachaCount);
}

void GachaMenu::OnCreate() {
    if (lineObj) lineObj->SetActive(false);
    if (windowObj) windowObj->SetActive(false);
    if (openAnime) openAnime->SetUp();
    if (Input::TouchEventSender* sender = Input::InputExtensions::OnTouchEvent(gachaButton.Get())) {
        clickSender = sender;
        Engine::Handle<GachaMenu> self(this);
        clickToken = sender->clickEvent.Subscribe([self](const Input::TouchEventArgs&) {
            if (self) self->Gacha();
        });
    }
}

void GachaMenu::OnDestroy() {
    if (clickSender) clickSender->clickEvent.Unsubscribe(clickToken);
}

void GachaMenu::OnUpdate() {
    GameManager* gm = GameManager::Instance();
    if (!buttonText || !gm || !gm->playerData) return;
    buttonText->text = ButtonText(gm->playerData->gachaCount);
}

void GachaMenu::Open() {
    if (!IsOpen()) {
        if (lineObj) lineObj->SetActive(true);
        windowObj->SetActive(true);
        if (openAnime) openAnime->Play(false);
    }
    if (GameManager* gm = GameManager::Instance(); gm && gm->CameraManager) gm->CameraManager->SetMove(gachaPos);
}

void GachaMenu::Close() {
    if (!IsOpen()) return;
    PlayBackwardThenHide(openAnime.Get(), {lineObj, windowObj});
}

// The press does not look at whether the machine is still playing: the banked draws replace the
// plays it still had pending, which are dropped.
void GachaMenu::Gacha() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->playerData) return;
    PlayerData& record = *gm->playerData;
    if (record.gachaCount > 0) {
        // Without the machine the draws stay banked rather than vanish.
        if (!gachaObj) return;
        const int32_t draws = record.gachaCount;
        gachaObj->SetPlay(draws);
        record.gachaCount -= draws;
        return;
    }
    AdsShow* ads = gm->AdsShow_.Get();
    if (ads && ads->ShowReady(kPlacement)) {
        // The video ends frames later, perhaps after a resume replaced the record or the window
        // closed: the draw goes to whatever record the game manager holds by then.
        Engine::Handle<GameManager> manager(gm);
        ads->ShowRewardedAd(
            [manager](AdsShow::ShowResult) {
                if (manager && manager->playerData) manager->playerData->gachaCount += 1;
            },
            kPlacement);
        return;
    }
    ShowNoVideoMessage(kNoVideoMessage);
}

// The HUD's one dialog, in single-button mode: its button only closes it.
void GachaMenu::ShowNoVideoMessage(const std::string& message) {
    Engine::Log::Info(message);
    GameManager* gm = GameManager::Instance();
    if (gm && gm->UIManager && gm->UIManager->commonDialog) gm->UIManager->commonDialog->Open(message, [] {});
}

}  // namespace Velbrook
