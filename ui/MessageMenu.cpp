#include "ui/MessageMenu.h"

#include <algorithm>

#include "deco/DecoManager.h"
#include "engine/core/Log.h"
#include "engine/services/backend/BackendSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/GameManager.h"
#include "online/PresentRecord.h"

namespace Velbrook {

void MessageMenu::OnCreate() {
    if (windowObj) windowObj->SetActive(false);
    if (openAnime) openAnime->SetUp();
    // Closing is the scene's wiring of the button; the component's own handler has nothing to do.
    if (backButton) backButton->onClick.AddListener([] {});
}

void MessageMenu::Open(const PresentData* present) {
    if (!present) return;
    if (const Engine::BackendObjectPtr& record = present->backendRecord) {
        Engine::Backend().IncrementAndSave(record, PresentRecord::kReadCount, 1, [record](const Engine::Result<void>& saved) {
            if (saved) return;
            Engine::Log::Warning("a read of a received present was not counted: " + saved.error());
            // The record would keep the unsent increment and add it to the next opening's, which
            // the backend refuses (a read counts one): that next read would be lost as well.
            (void)record->TakeChanges();
        });
    }
    if (windowObj && !windowObj->activeSelf()) {
        windowObj->SetActive(true);
        if (openAnime) openAnime->Play(false);
    }
    if (message) {
        message->text = present->Message;
        FitMessage();
    }
    if (nameText) nameText->text = present->PlayerName;
    if (sampleImage) {
        GameManager* gm = GameManager::Instance();
        const DecoData* deco = gm && gm->DecoManager ? gm->DecoManager->GetDecoDataById(present->DecoId) : nullptr;
        if (deco) sampleImage->sprite = deco->decoIcon;
        else sampleImage->sprite.reset();
    }
}

// A message label at the top of a scroll view's viewport grows to the height of its lines (at
// least the viewport's), so a long message scrolls, and starts at its first line.
void MessageMenu::FitMessage() {
    Engine::RectTransform* rect = message->rectTransform();
    Engine::Transform* parent = rect ? rect->transform().parent() : nullptr;
    auto* view = parent ? parent->gameObject()->GetComponent<Engine::RectTransform>() : nullptr;
    auto* scroll = parent ? parent->gameObject()->GetComponentInParent<Engine::ScrollRect>() : nullptr;
    if (!view || !scroll || scroll->content.Get() != rect) return;
    const Engine::TextLayout laid = message->Layout();
    rect->sizeDelta.y = std::max(view->CanvasRect().height, static_cast<float>(laid.lines.size()) * laid.lineHeight);
    rect->anchoredPosition = {0, 0};
    scroll->velocity = {};
}

void MessageMenu::Close() {
    if (!windowObj || !windowObj->activeSelf()) return;
    PlayBackwardThenHide(openAnime.Get(), {windowObj});
}

}  // namespace Velbrook
