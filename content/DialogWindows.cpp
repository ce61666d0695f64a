/*
 * Builds three windows from layout files and hands back pointers to the components that run them.
 * For each one, Window loads the layout and prepares its canvas, then BuildDialogWindows adds the
 * controlling component and fills its fields by looking parts up by path. The paths and node names
 * here therefore have to match the layouts. The slides take two more steps: item pictures are
 * filled in by object name, and numbered slides are gathered into a list.
 */
#include "content/DialogWindows.h"

#include <string>
#include <type_traits>

#include "content/UiLayout.h"
#include "engine/core/Check.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"

namespace Velbrook::Content {

namespace {

// Has to equal the folder under which RegisterItemPictures registers the sprites, and that
// registration has to come first for the slides to find them.
constexpr const char* kItemSpriteFolder = "Items/Textures/Item";

// Returns the layout's root, which must carry a Canvas itself because the camera is set on it. The
// raycaster is added here in code, on that same object.
Engine::GameObject* Window(Engine::Runtime& rt, const std::string& path, Engine::Camera* camera) {
    auto built = BuildUi(rt, path, nullptr);
    VELBROOK_CHECK(built, built ? std::string() : built.error());
    Engine::GameObject* root = *built;
    auto* canvas = root->GetComponent<Engine::Canvas>();
    VELBROOK_CHECK(canvas, path + ": the window's root is no canvas");
    canvas->worldCamera = camera;
    root->AddComponent<Engine::GraphicRaycaster>();
    return root;
}

// The slides show item pictures by the items' own names ("Item_57" objects): the pictures are
// the game's data, and an item without one shows nothing here, as it does in the bag.
void ShowItemPictures(Engine::Runtime& rt, Engine::Transform& node) {
    // The object's name doubles as the sprite name, so "Item_57" loads
    // "Items/Textures/Item/Item_57".
    Engine::GameObject& obj = *node.gameObject();
    if (obj.name.rfind("Item_", 0) == 0)
        if (auto* image = obj.GetComponent<Engine::Image>())
            if (const Engine::Sprite* sprite = rt.resources().LoadSprite(std::string(kItemSpriteFolder) + "/" + obj.name)) {
                image->sprite = *sprite;
                // White replaces the layout's own colour, so the picture is not tinted by it.
                image->color = {1, 1, 1, 1};
            }
    // Recurses whether or not this node matched, so pictures at any depth are reached.
    for (int i = 0; i < node.childCount(); ++i) ShowItemPictures(rt, *node.GetChild(i));
}

// Returns the first camera tagged "MainCamera", or null if there is none; the null is passed on to
// the canvases unchecked.
Engine::Camera* MainCamera(Engine::Runtime& rt) {
    for (Engine::Camera* camera : rt.FindObjectsOfType<Engine::Camera>(true))
        if (camera->gameObject()->CompareTag("MainCamera")) return camera;
    return nullptr;
}

}  // namespace

DialogWindows BuildDialogWindows(Engine::Runtime& rt) {
    Engine::Camera* camera = MainCamera(rt);
    DialogWindows windows;

    Engine::GameObject* name = Window(rt, "UI/NameInput", camera);
    windows.nameInput = name->AddComponent<NameInput>();
    windows.nameInput->windowObj = Part<Engine::GameObject>(*name, "windowObj");
    // The same node supplies both the window object and its opening animation.
    windows.nameInput->openAnime = Part<TweenAnimation>(*name, "windowObj");
    windows.nameInput->inputField = Part<Engine::InputField>(*name, "windowObj/panel/inputField");
    windows.nameInput->decideButton = Part<Engine::Button>(*name, "windowObj/panel/decideButton");

    Engine::GameObject* dialog = Window(rt, "UI/CommonDialog", camera);
    windows.commonDialog = dialog->AddComponent<CommonDialog>();
    windows.commonDialog->windowObj = Part<Engine::GameObject>(*dialog, "windowObj");
    windows.commonDialog->openAnime = Part<TweenAnimation>(*dialog, "windowObj");
    windows.commonDialog->messageText = Part<Engine::Text>(*dialog, "windowObj/panel/messageText");
    windows.commonDialog->yesButton = Part<Engine::Button>(*dialog, "windowObj/panel/yesButton");
    windows.commonDialog->noButton = Part<Engine::Button>(*dialog, "windowObj/panel/noButton");
    windows.commonDialog->singleButton = Part<Engine::Button>(*dialog, "windowObj/panel/singleButton");

    Engine::GameObject* tutorial = Window(rt, "UI/Tutorial", camera);
    windows.tutorial = tutorial->AddComponent<TutorialManager>();
    Engine::GameObject* slides = Part<Engine::GameObject>(*tutorial, "slideParent");
    windows.tutorial->slideParent = slides;
    ShowItemPictures(rt, slides->transform());
    // The slides are slide0, slide1, ... in order; the tap area lies over all of them.
    for (int i = 0;; ++i) {
        // The first missing number ends the list: with slide0, slide1 and slide3, only two are
        // taken.
        Engine::Transform* s = slides->transform().Find("slide" + std::to_string(i));
        if (!s) break;
        windows.tutorial->slide.emplace_back(s->gameObject());
    }
    // Also stops a layout whose numbering starts at slide1.
    VELBROOK_CHECK(!windows.tutorial->slide.empty(), "UI/Tutorial: no slides");
    windows.tutorial->screen = Part<Engine::RectTransform>(*tutorial, "slideParent/screen");
    return windows;
}

}  // namespace Velbrook::Content
