/*
 * Keeps name labels over the presents and turns a tap on one into an opened message. Creation
 * collects the buttons and ties each to its index; each late update then places or hides label i
 * by the present at the same index in PresentManager's list, and a tap looks the present up by
 * that index again. textList and nameSizes are filled together and must keep matching indices. The
 * labels hold no pointer to a present, so a changed list shows at the next late update.
 */
#include "online/PresentUIManager.h"

#include <algorithm>
#include <memory>

#include "camp/CampManager.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "online/FreeUseGate.h"
#include "online/PresentManager.h"
#include "ui/MessageMenu.h"
#include "ui/UIManager.h"

namespace Velbrook {

namespace {

MessageMenu* Window() {
    GameManager* gm = GameManager::Instance();
    // Null while a link on the way from the game manager to the menu is missing; OpenWindow then
    // does nothing.
    return gm && gm->UIManager ? gm->UIManager->messageMenu.Get() : nullptr;
}

void OpenWindow(const PresentData& present) {
    if (MessageMenu* menu = Window()) menu->Open(&present);
}

}  // namespace

void PresentUIManager::OnCreate() {
    textList.clear();
    nameSizes.clear();
    for (Engine::Button* button : gameObject()->GetComponentsInChildren<Engine::Button>()) {
        textList.emplace_back(button);
        const Engine::Text* text = button->gameObject()->GetComponentInChildren<Engine::Text>();
        // A button without a text still gets an entry, 0, so that both lists keep the same
        // indices; SetName leaves such a button alone.
        nameSizes.push_back(text ? text->fontSize : 0);
    }
    Engine::Handle<PresentUIManager> self = this;
    for (size_t i = 0; i < textList.size(); ++i) {
        Engine::Button& button = *textList[i];
        button.onClick.RemoveAllListeners();
        // Captures a handle and the index: a tap after this component is gone does nothing, and
        // otherwise it opens whatever present is at i when tapped.
        button.onClick.AddListener([self, i] {
            if (self) self->Click(static_cast<int>(i));
        });
        // Hidden until a present lies under it, so no empty label shows for a frame.
        button.gameObject()->SetActive(false);
    }
}

void PresentUIManager::OnLateUpdate() {
    PresentManager* presents = PresentManager::Instance();
    GameManager* gm = GameManager::Instance();
    const CampManager* camp = gm ? gm->CampManager.Get() : nullptr;
    Engine::Camera* cam = Engine::Camera::main();
    for (size_t i = 0; i < textList.size(); ++i) {
        Engine::Button* button = textList[i].Get();
        if (!button) continue;
        // Labels past the end of the list get null here and are hidden; presents beyond the last
        // label are not shown.
        const PresentData* present =
            presents && i < presents->presentDatas.size() ? presents->presentDatas[i].get() : nullptr;
        bool shown = present && camp && cam && camp->CheckOreArea(present->pos);
        Engine::Vector3 screen;
        if (shown) {
            screen = cam->WorldToScreenPoint(present->pos + Engine::Vector3{0, kAbovePresent, 0});
            shown = screen.z > 0;  // behind the camera it would show mirrored
        }
        Engine::GameObject& label = *button->gameObject();
        if (label.activeSelf() != shown) label.SetActive(shown);
        if (!shown) continue;
        if (auto* rect = label.GetComponent<Engine::RectTransform>()) {
            // Canvas units from the canvas's bottom-left corner, which is the picture's.
            Engine::Canvas* canvas = Engine::Canvas::Of(label);
            const float scale = canvas && canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
            const Engine::Rect picture = canvas ? canvas->PixelRect() : Engine::Rect{};
            rect->anchorMin = rect->anchorMax = {0, 0};
            // From screen pixels to canvas units: with the picture starting at x = 100 and a scale
            // of 2, a point at pixel 500 lands at (500 - 100) / 2 = 200.
            rect->anchoredPosition = {(screen.x - picture.x) / scale, (screen.y - picture.y) / scale};
        }
        SetName(i, present->PlayerName);
    }
}

void PresentUIManager::SetName(size_t index, const std::string& name) {
    Engine::Text* text = textList[index]->gameObject()->GetComponentInChildren<Engine::Text>();
    // OnLateUpdate comes here each frame for a shown label, so an unchanged name leaves early
    // instead of being laid out again.
    if (!text || (text->text == name && text->fontSize <= nameSizes[index])) return;
    text->text = name;
    const Engine::RectTransform* rect = text->rectTransform();
    const float room = rect ? rect->CanvasRect().width : 0;
    // Back to the designed size before measuring, or a short name would keep the size a long one
    // was shrunk to. From 20, a name that stays too wide goes to 18, 16 and 14 and stops there. A
    // room of 0, as without a rect, skips the shrinking.
    text->fontSize = nameSizes[index];
    auto widest = [&] {
        float w = 0;
        for (const Engine::TextLine& line : text->Layout().lines) w = std::max(w, line.width);
        return w;
    };
    while (room > 0 && text->fontSize > kSmallestName && widest() > room) text->fontSize -= 2;
}

void PresentUIManager::Click(int index) {
    PresentManager* presents = PresentManager::Instance();
    GameManager* gm = GameManager::Instance();
    if (!presents || !gm || !gm->PlayerSaveData() || index < 0 ||
        static_cast<size_t>(index) >= presents->presentDatas.size())
        return;
    std::shared_ptr<PresentData> present = presents->presentDatas[static_cast<size_t>(index)];
    if (present->Read != 0) {
        OpenWindow(*present);
        return;
    }
    // The points are fixed at the tap: after a video the manager may have fetched again.
    const int32_t points = presents->PresentBasePoint;
    // The gate counts (or, after the video, resets) openCount and saves; the present is held
    // here, so it opens even when a fetch replaced it during the video.
    FreeUseGate(*gm, kPlacement, [present, points](FreeUse how) {
        // Raised before the window opens; from then on a tap takes the short way above, past the
        // gate.
        present->Read += 1;
        OpenWindow(*present);
        if (how == FreeUse::NoVideo) return;
        // Looked up again instead of captured, since this may run after a video, long after the
        // tap.
        if (GameManager* manager = GameManager::Instance()) manager->AddPoint(points);
    });
}

}  // namespace Velbrook
