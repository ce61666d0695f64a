/*
 * Builds the collection book in three steps that depend on each other: the window from its layout,
 * then one copy of the cell template per item id inside the scroll grid, then the CollectionMenu
 * component on the window's root. A caller without a canvas gets a new one made here. Each failure
 * is logged and returns null.
 */
#include "content/CollectionContent.h"

#include <string>

#include "content/UiLayout.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"

namespace Velbrook::Content {

namespace {

// Above the HUD's canvas (order 0), so the book's cells take the taps where it lies.
constexpr int kOwnCanvasOrder = 10;

Engine::Transform* OwnCanvas(Engine::Runtime& rt) {
    Engine::GameObject* obj = rt.CreateObject("CollectionCanvas");
    auto* canvas = obj->AddComponent<Engine::Canvas>();
    canvas->sortingOrder = kOwnCanvasOrder;
    // Without an object of this name, worldCamera keeps its default value.
    if (Engine::GameObject* camera = rt.Find("Main Camera")) canvas->worldCamera = camera->GetComponent<Engine::Camera>();
    obj->AddComponent<Engine::CanvasScaler>()->referenceResolution = {900, 1600};
    obj->AddComponent<Engine::RectTransform>()->Stretch();
    obj->AddComponent<Engine::GraphicRaycaster>();
    return &obj->transform();
}

}  // namespace

CollectionMenu* BuildCollectionMenu(Engine::Runtime& rt, Engine::Transform* canvas) {
    if (!canvas) canvas = OwnCanvas(rt);
    auto built = BuildUi(rt, "UI/CollectionMenu", canvas);
    if (!built) {
        Engine::Log::Error("The collection book cannot be built: " + built.error());
        return nullptr;
    }
    Engine::GameObject* root = *built;
    Engine::GameObject* cell = rt.resources().LoadTemplate("UI/CollectionCell");
    Engine::Transform* content = root->transform().Find("windowObj/scroll/viewport/content");
    if (!cell || !content) {
        Engine::Log::Error("The collection book's layout has no cell template or no grid");
        // The window already exists here, so it is destroyed; otherwise an empty book would stay
        // in the scene.
        rt.Destroy(root);
        return nullptr;
    }
    // Item ids start at 1, so the first cell is "Cell1" and the last carries the number
    // kCollectionCells.
    for (int id = 1; id <= kCollectionCells; ++id)
        rt.Instantiate(*cell, content)->name = "Cell" + std::to_string(id);
    // Last, so that the component finds the cells when it wires them.
    return root->AddComponent<CollectionMenu>();
}

}  // namespace Velbrook::Content
