#pragma once
// A 900 x 1600 screen with an event system and one canvas ("Canvas", a graphic raycaster on
// it), built by the caller's function inside a loaded scene, and helpers to tap and type.
#include <functional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"

namespace UiTest {

using namespace Engine;

struct UiScene {
    Runtime rt{Services{}};
    GameObject* canvas = nullptr;

    // `build` runs inside the scene's builder; derived fixtures may instead add objects in their
    // constructor's body, once the scene is loaded.
    explicit UiScene(const std::function<void(UiScene&)>& build = nullptr) {
        rt.RegisterScene("s", [&](Runtime& r, Scene&) {
            r.CreateObject("EventSystem")->AddComponent<EventSystem>();
            canvas = r.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            canvas->AddComponent<RectTransform>();
            canvas->AddComponent<GraphicRaycaster>();
            if (build) build(*this);
        });
        rt.LoadSceneAsync("s", LoadSceneMode::Single);
        rt.Frame(1.0 / 60);
    }

    // An element with an Image, its rectangle given in canvas units from the bottom-left.
    GameObject* Box(const char* name, Rect r, GameObject* parent = nullptr) {
        GameObject* o = rt.CreateObject(name, &(parent ? parent : canvas)->transform());
        auto* rect = o->AddComponent<RectTransform>();
        rect->anchorMin = rect->anchorMax = {0, 0};
        rect->pivot = {0, 0};
        rect->anchoredPosition = {r.x, r.y};
        rect->sizeDelta = {r.width, r.height};
        o->AddComponent<Image>();
        return o;
    }

    void Frame(double seconds = 1.0 / 60) { rt.Frame(seconds); }
    // A press at `at` and, the next frame, a release at `releaseAt` (screen pixels).
    void Tap(Vector2 at, Vector2 releaseAt) {
        Input::InjectPress(0, at);
        Frame();
        Input::InjectRelease(0, releaseAt);
        Frame();
    }
    void Tap(Vector2 at) { Tap(at, at); }
};

}  // namespace UiTest
