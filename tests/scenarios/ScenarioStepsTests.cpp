// The scenario runner's screen steps on a small scene of real engine objects: which element a
// path names, where a click lands and who gets it, and what the UI dump says. The shipped game
// scene has no two elements of one name and no element over another that takes touches, so these
// cases live here; tests/scenarios/ScenarioTests.cpp plays the steps on "game_01".
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "program/ScenarioSteps.h"

using nlohmann::json;
using namespace Engine;
using namespace Velbrook::Cli;

namespace {

using Calls = std::shared_ptr<std::vector<std::string>>;

// Writes "<object>.<call>@x,y" for each pointer call it gets.
class PointerLog : public Behaviour<PointerLog>, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    Calls calls;
    void Note(const char* what, const PointerEventDataPtr& e) {
        calls->push_back(gameObject()->name + "." + what + "@" + std::to_string(static_cast<int>(e->position.x)) + "," +
                         std::to_string(static_cast<int>(e->position.y)));
    }
    void OnPointerDown(const PointerEventDataPtr& e) override { Note("down", e); }
    void OnPointerUp(const PointerEventDataPtr& e) override { Note("up", e); }
    void OnPointerClick(const PointerEventDataPtr& e) override { Note("click", e); }
};

// A 900 x 1600 screen with a canvas "HUD" (scale 2: 450 x 800 canvas units):
//   Bag      200 x 100 units centred, a CanvasGroup of alpha 0.5
//     ok     a button-like Image at the bottom-left corner of Bag, its own group of alpha 0.5
//     label  a Text (no touches)
//   MyBag/ok  an Image whose path ends "Bag/ok" only within a segment
//   Shop/ok   another "ok"
//   Covered   an Image at the top of the screen, and Cover, its later sibling over it
//   Hidden    an inactive Image
// and "World", an object with a RectTransform under no canvas.
struct StepScene {
    Runtime rt{Services{}};
    Calls calls = std::make_shared<std::vector<std::string>>();
    StepScene() {
        rt.RegisterScene("s", [this](Runtime& r, Scene&) {
            r.CreateObject("EventSystem")->AddComponent<EventSystem>();
            GameObject* canvas = r.CreateObject("HUD");
            canvas->AddComponent<Canvas>()->scaleFactor = 2;
            canvas->AddComponent<RectTransform>()->Stretch();
            canvas->AddComponent<GraphicRaycaster>();
            GameObject* bag = Element(r, canvas, "Bag", {0, 0}, {200, 100});
            bag->AddComponent<CanvasGroup>()->alpha = 0.5f;
            GameObject* ok = Element(r, bag, "ok", {0, 0}, {50, 20});
            auto* okRect = ok->GetComponent<RectTransform>();
            okRect->anchorMin = okRect->anchorMax = okRect->pivot = {0, 0};
            ok->AddComponent<CanvasGroup>()->alpha = 0.5f;
            auto* image = ok->AddComponent<Image>();
            image->color = {1, 0, 0, 1};
            image->sprite.emplace().name = "button_ok";
            ok->AddComponent<PointerLog>()->calls = calls;
            GameObject* label = Element(r, bag, "label", {0, 0}, {200, 100});
            label->AddComponent<Text>()->text = "1,234 \xc3\xa9";
            Logged(r, Element(r, canvas, "MyBag", {0, -200}, {100, 50}), "ok");
            Logged(r, Element(r, canvas, "Shop", {0, -300}, {100, 50}), "ok");
            Logged(r, canvas, "Covered")->GetComponent<RectTransform>()->anchoredPosition = {0, 300};
            GameObject* cover = Logged(r, canvas, "Cover");
            cover->GetComponent<RectTransform>()->anchoredPosition = {0, 300};
            cover->GetComponent<RectTransform>()->sizeDelta = {300, 300};
            Logged(r, canvas, "Hidden")->SetActive(false);
            r.CreateObject("World")->AddComponent<RectTransform>();
        });
        rt.LoadSceneAsync("s", LoadSceneMode::Single);
        rt.Frame(1.0 / 60);
    }
    static GameObject* Element(Runtime& r, GameObject* parent, const char* name, Vector2 at, Vector2 size) {
        GameObject* o = r.CreateObject(name, &parent->transform());
        auto* rect = o->AddComponent<RectTransform>();
        rect->anchoredPosition = at;
        rect->sizeDelta = size;
        return o;
    }
    GameObject* Logged(Runtime& r, GameObject* parent, const char* name) {
        GameObject* o = Element(r, parent, name, {0, 0}, {100, 100});
        o->AddComponent<Image>();
        o->AddComponent<PointerLog>()->calls = calls;
        return o;
    }
    std::function<void(int)> Frames() {
        return [this](int n) {
            framesRun += n;
            for (int i = 0; i < n; ++i) rt.Frame(1.0 / 60);
        };
    }
    int framesRun = 0;
};

using V = std::vector<std::string>;

}  // namespace

// Guards against a click that bypasses the event system (calling the element's handlers
// directly would click a covered element too), one that lands off the element's centre, and one
// whose release falls in the press's frame (Input applies one event per finger and frame).
TEST(ScenarioSteps, AClickReachesTheElementAtItsCentreAndACoveredElementGetsNothing) {
    StepScene s;
    // Bag is 400 x 200 px centred at (450, 800); ok is its bottom-left 100 x 40 px.
    ASSERT_TRUE(Click(s.rt, "Bag/ok", s.Frames()));
    EXPECT_EQ(s.framesRun, kClickFrames);
    EXPECT_EQ(*s.calls, (V{"ok.down@300,720", "ok.up@300,720", "ok.click@300,720"}));
    s.calls->clear();
    ASSERT_TRUE(Click(s.rt, "Covered", s.Frames()));
    EXPECT_EQ(*s.calls, (V{"Cover.down@450,1400", "Cover.up@450,1400", "Cover.click@450,1400"}));
}

// Guards the path rule: matching on whole segments from the end, an element found under no
// canvas or while inactive, and a failure that does not name the path (or, for several, the
// candidates) or that still injects a touch.
TEST(ScenarioSteps, APathNamesOneActiveElementByWholeSegmentsOrTheStepFails) {
    StepScene s;
    struct Case {
        const char* path;
        const char* found;  // the element's full path, or null
        const char* message;  // a part of the failure's message
    } cases[] = {
        {"Bag/ok", "HUD/Bag/ok", nullptr},
        {"HUD/Bag/ok", "HUD/Bag/ok", nullptr},
        {"MyBag/ok", "HUD/MyBag/ok", nullptr},
        {"HUD", "HUD", nullptr},
        {"ag/ok", nullptr, "no active UI element at \"ag/ok\""},
        {"X/HUD/Bag/ok", nullptr, "no active UI element at \"X/HUD/Bag/ok\""},
        {"Hidden", nullptr, "no active UI element at \"Hidden\""},
        {"World", nullptr, "no active UI element at \"World\""},
        {"ok", nullptr, "\"ok\" matches 3 active UI elements: HUD/Bag/ok, HUD/MyBag/ok, HUD/Shop/ok"},
        {"", nullptr, "empty segment"},
        {"Bag//ok", nullptr, "empty segment"},
        {"/Bag", nullptr, "empty segment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto found = FindUiElement(s.rt, c.path);
        if (c.found) {
            ASSERT_TRUE(found) << found.error();
            EXPECT_EQ(HierarchyPath(*(*found)->gameObject()), c.found);
            continue;
        }
        ASSERT_FALSE(found);
        EXPECT_NE(found.error().find(c.message), std::string::npos) << found.error();
        auto clicked = Click(s.rt, c.path, s.Frames());
        ASSERT_FALSE(clicked);
        EXPECT_EQ(clicked.error(), found.error());
        EXPECT_EQ(s.framesRun, 0);
    }
    // Nothing was queued by the refused clicks.
    s.rt.Frame(1.0 / 60);
    s.rt.Frame(1.0 / 60);
    EXPECT_TRUE(s.calls->empty());
}

// Guards the dump's shape: hierarchy order, inactive and canvas-less objects left out, the kind
// from the widget class, screen pixels rather than canvas units (the canvas scales by 2), the
// groups' alphas multiplied down the hierarchy, and text that is not ASCII.
TEST(ScenarioSteps, TheUiDumpListsActiveElementsInHierarchyOrderWithScreenRectsAndEffectiveAlpha) {
    StepScene s;
    const json ui = json::parse(DumpUi(s.rt))["ui"];
    std::vector<std::string> paths;
    for (const json& e : ui) paths.push_back(e["path"]);
    EXPECT_EQ(paths, (V{"HUD", "HUD/Bag", "HUD/Bag/ok", "HUD/Bag/label", "HUD/MyBag", "HUD/MyBag/ok", "HUD/Shop", "HUD/Shop/ok",
                        "HUD/Covered", "HUD/Cover"}));
    ASSERT_EQ(ui.size(), paths.size());
    EXPECT_EQ(ui[0], json::parse(R"({"path":"HUD","kind":"Rect","rect":[0,0,900,1600],"alpha":1})"));
    EXPECT_EQ(ui[1], json::parse(R"({"path":"HUD/Bag","kind":"Rect","rect":[250,700,400,200],"alpha":0.5})"));
    EXPECT_EQ(ui[2], json::parse(R"({"path":"HUD/Bag/ok","kind":"Image","sprite":"button_ok","rect":[250,700,100,40],
                                     "color":[1,0,0,1],"alpha":0.25})"));
    EXPECT_EQ(ui[3], json::parse(R"({"path":"HUD/Bag/label","kind":"Text","text":"1,234 é","rect":[250,700,400,200],
                                     "color":[1,1,1,1],"alpha":0.5})"));
    EXPECT_EQ(ui[5]["kind"], "Image");
    EXPECT_FALSE(ui[5].contains("sprite")) << "an image without a sprite names none";
    // The members in the documented order.
    const std::string line = DumpUi(s.rt);
    EXPECT_NE(line.find(R"({"path":"HUD/Bag/ok","kind":"Image","sprite":"button_ok","rect":[250,700,100,40],"color":[1,0,0,1],"alpha":0.25})"),
              std::string::npos)
        << line;
}
