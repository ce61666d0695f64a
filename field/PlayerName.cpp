/*
 * Each frame projects a point above the character onto the screen, moves the label there and
 * copies in the player's name. Without a character or a main camera the label stays as it was.
 */
#include "field/PlayerName.h"

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"

namespace Velbrook {

void PlayerName::OnUpdate() {
    Engine::Camera* cam = Engine::Camera::main();
    if (!character || !cam) return;
    Engine::Vector3 screen = cam->WorldToScreenPoint(character->transform().position() + Engine::Vector3{0, kAboveHead, 0});
    if (auto* rect = GetComponent<Engine::RectTransform>()) {
        // The label's rectangle is placed in canvas units from the screen's bottom-left corner.
        Engine::Canvas* canvas = Engine::Canvas::Of(*gameObject());
        // At a scale factor of 2, screen x 600 becomes 300 canvas units. Without a canvas or a
        // positive factor, pixels are used unscaled.
        float scale = canvas && canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
        rect->anchorMin = rect->anchorMax = {0, 0};
        rect->anchoredPosition = {screen.x / scale, screen.y / scale};
    }
    if (auto* text = GetComponent<Engine::Text>())
        if (GameManager* gm = GameManager::Instance()) text->text = gm->PlayerName;
}

}  // namespace Velbrook
