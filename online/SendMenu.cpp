#include "online/SendMenu.h"

#include <memory>

#include "deco/DecoBase.h"
#include "deco/DecoManager.h"
#include "engine/core/Utf8.h"
#include "engine/services/backend/BackendSystem.h"
#include "game/GameManager.h"
#include "online/FreeUseGate.h"
#include "online/PresentRecord.h"
#include "ui/UIManager.h"

namespace Velbrook {

namespace {

void Tell(const char* message) {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->UIManager && gm->UIManager->commonDialog) gm->UIManager->commonDialog->Open(message, nullptr);
}

bool Closing(const TweenAnimation* anime) { return anime && anime->playing && anime->reverse; }

}  // namespace

void SendMenu::OnCreate() {
    if (windowObj) windowObj->SetActive(false);
    if (openAnime) openAnime->SetUp();
    if (!sendButton) return;
    Engine::Handle<SendMenu> self = this;
    sendButton->onClick.AddListener([self] {
        if (self) self->Send();
    });
}

void SendMenu::Open(DecoBase* deco) {
    if (windowObj && !windowObj->activeSelf()) {
        windowObj->SetActive(true);
        if (openAnime) openAnime->Play(false);
    } else if (Closing(openAnime.Get())) {
        // Handed a decoration while it closes: the hide waiting for the end of the close is
        // dropped and the window opens again from where the close has got to.
        openAnime->StopAllRoutines();
        openAnime->Play(false);
    }
    editDeco = deco;
    GameManager* gm = GameManager::Instance();
    if (deco && sampleImage && gm && gm->DecoManager)
        if (const DecoData* data = gm->DecoManager->GetDecoDataById(deco->decoID)) sampleImage->sprite = data->decoIcon;
    if (nameText && gm) nameText->text = gm->PlayerName;
}

void SendMenu::Close() {
    if (!windowObj || !windowObj->activeSelf() || Closing(openAnime.Get())) return;
    PlayBackwardThenHide(openAnime.Get(), {windowObj});
}

bool SendMenu::CanSendAs() const {
    const auto user = Engine::Backend().CurrentUserName();
    return user && !user->empty();
}

void SendMenu::Send() {
    if (!editDeco) return;
    if (inputField && inputField->text.empty() && defaultText) {
        inputField->text = defaultText->text;
        inputField->caretPosition = static_cast<int>(Engine::Utf8::CodePointCount(inputField->text));
    }
    // A record needs its sender's user name, or the sender could never find it again: without
    // one nothing is sent, and no free use is spent on it.
    if (!CanSendAs()) {
        Tell(kNotConnectedMessage);
        return;
    }
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->PlayerSaveData()) return;
    Engine::Handle<SendMenu> self = this;
    FreeUseGate(*gm, kPlacement, [self](FreeUse) {
        if (self) self->SendPresent();
    });
}

void SendMenu::SendPresent() {
    GameManager* gm = GameManager::Instance();
    if (!editDeco || !gm) return;
    const auto user = Engine::Backend().CurrentUserName();
    if (!user || user->empty()) {  // logged out while a video played
        Tell(kNotConnectedMessage);
        return;
    }
    namespace P = PresentRecord;
    auto record = std::make_shared<Engine::BackendObject>(P::kClass);
    record->Set(P::kUserName, *user);
    record->Set(P::kPlayerName, gm->PlayerName);
    record->Set(P::kMessage, inputField ? inputField->text : std::string());
    record->Set(P::kDecoId, editDeco->decoID);
    record->Set(P::kReadCount, 0);
    record->Set(P::kPointCount, 0);
    Engine::Backend().Save(std::move(record), nullptr);
    Tell(kSentMessage);
    Close();
}

}  // namespace Velbrook
