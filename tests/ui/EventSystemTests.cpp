// Touches and the UI event system: which element gets which pointer call, and in what order the
// things under a point are reported. The touch layer and the world picker stand on this.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/PhysicsRaycaster.h"
#include "engine/ui/RectTransform.h"

using namespace Engine;

namespace {

using Calls = std::shared_ptr<std::vector<std::string>>;

// Writes every pointer call it gets as "<object>.<call>" into a shared list.
class PointerLog : public Behaviour<PointerLog>,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    Calls calls;
    void Note(const char* what) { calls->push_back(gameObject()->name + "." + what); }
    void OnPointerDown(const PointerEventDataPtr&) override { Note("down"); }
    void OnPointerUp(const PointerEventDataPtr&) override { Note("up"); }
    void OnPointerClick(const PointerEventDataPtr&) override { Note("click"); }
    void OnBeginDrag(const PointerEventDataPtr&) override { Note("begin"); }
    void OnDrag(const PointerEventDataPtr&) override { Note("drag"); }
    void OnEndDrag(const PointerEventDataPtr&) override { Note("end"); }
};

// A 900 x 1600 screen: a canvas with "Left" (x 0-450) and "Right" (x 450-900) images over the
// lower half, "Icon" (a child of Right without handlers, so its parent takes its calls) and a
// main camera with a physics raycaster looking at a box "Cube" in the middle of the view.
struct UiScene {
    Runtime rt{Services{}};
    Calls calls = std::make_shared<std::vector<std::string>>();
    UiScene() {
        rt.RegisterScene("s", [this](Runtime& r, Scene&) {
            r.CreateObject("EventSystem")->AddComponent<EventSystem>();
            GameObject* canvas = r.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            canvas->AddComponent<RectTransform>();
            canvas->AddComponent<GraphicRaycaster>();
            Panel(r, canvas, "Left", {0, 0}, {0.5f, 0.5f});
            GameObject* right = Panel(r, canvas, "Right", {0.5f, 0}, {1, 0.5f});
            GameObject* icon = r.CreateObject("Icon", &right->transform());
            icon->AddComponent<RectTransform>()->sizeDelta = {100, 100};
            icon->AddComponent<Image>();
            GameObject* cam = r.CreateObject("Main Camera");
            cam->tag = "MainCamera";
            cam->transform().localPosition = {0, 0, -10};
            cam->AddComponent<Camera>();
            cam->AddComponent<PhysicsRaycaster>();
            GameObject* cube = r.CreateObject("Cube");
            cube->AddComponent<BoxCollider>();
            cube->AddComponent<PointerLog>()->calls = calls;
        });
        rt.LoadSceneAsync("s", LoadSceneMode::Single);
        rt.Frame(0.02);
    }
    GameObject* Panel(Runtime& r, GameObject* canvas, const char* name, Vector2 min, Vector2 max) {
        GameObject* p = r.CreateObject(name, &canvas->transform());
        auto* rt = p->AddComponent<RectTransform>();
        rt->anchorMin = min;
        rt->anchorMax = max;
        rt->sizeDelta = {0, 0};
        p->AddComponent<Image>();
        p->AddComponent<PointerLog>()->calls = calls;
        return p;
    }
    void Frame() { rt.Frame(1.0 / 60); }
    std::vector<std::string> Take() {
        auto out = *calls;
        calls->clear();
        return out;
    }
};

using V = std::vector<std::string>;

}  // namespace

// Up and drag must go to the element pressed, not to the one under the finger at the time; a
// click only when the finger comes up over the element it went down on.
TEST(EventSystem, RoutesUpAndDragToThePressedElement) {
    UiScene s;
    Input::InjectPress(0, {200, 300});
    s.Frame();
    EXPECT_EQ(s.Take(), (V{"Left.down"}));
    Input::InjectMove(0, {600, 300});  // now over Right
    s.Frame();
    Input::InjectMove(0, {650, 320});
    s.Frame();
    Input::InjectRelease(0);
    s.Frame();
    EXPECT_EQ(s.Take(), (V{"Left.begin", "Left.drag", "Left.drag", "Left.up", "Left.end"}));

    // Back over the pressed element: a click, between up and end-drag.
    Input::InjectPress(0, {200, 300});
    s.Frame();
    Input::InjectMove(0, {300, 300});
    s.Frame();
    Input::InjectRelease(0, {250, 300});
    s.Frame();
    EXPECT_EQ(s.Take(), (V{"Left.down", "Left.begin", "Left.drag", "Left.up", "Left.click", "Left.end"}));

    // A widget without handlers passes the calls to its parent; the 3D cube gets calls through
    // the camera's physics raycaster.
    Input::InjectPress(0, {675, 400});
    Input::InjectRelease(0);
    s.Frame();
    s.Frame();
    Input::InjectPress(1, {450, 810});  // just above the panels, on the cube
    Input::InjectRelease(1);
    s.Frame();
    s.Frame();
    EXPECT_EQ(s.Take(), (V{"Right.down", "Right.up", "Right.click", "Cube.down", "Cube.up", "Cube.click"}));
}

TEST(EventSystem, DragStartsAtTheThreshold) {
    struct Case {
        float move;  // pixels from the press position, in one frame
        bool drags;
    };
    const Case cases[] = {{0, false}, {9.9f, false}, {10, true}, {40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        UiScene s;
        Input::InjectPress(0, {100, 100});
        s.Frame();
        Input::InjectMove(0, {100, 100 + c.move});
        s.Frame();
        auto rec = EventSystem::current()->PointerRecord(0);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->dragging, c.drags);
        EXPECT_EQ(rec->pressPosition, (Vector2{100, 100}));
        Input::InjectRelease(0);
        s.Frame();
        V expected{"Left.down"};
        if (c.drags) expected.insert(expected.end(), {"Left.begin", "Left.drag"});
        expected.insert(expected.end(), {"Left.up", "Left.click"});
        if (c.drags) expected.push_back("Left.end");
        EXPECT_EQ(s.Take(), expected);
    }
    // Moves below the threshold accumulate: two 6-pixel moves make 12 and start the drag, and the
    // drag call's delta is that frame's movement.
    UiScene s;
    Input::InjectPress(0, {100, 100});
    s.Frame();
    Input::InjectMove(0, {106, 100});
    s.Frame();
    EXPECT_EQ(s.Take(), (V{"Left.down"}));
    Input::InjectMove(0, {112, 100});
    s.Frame();
    EXPECT_EQ(s.Take(), (V{"Left.begin", "Left.drag"}));
    EXPECT_EQ(EventSystem::current()->PointerRecord(0)->delta, (Vector2{6, 0}));
}

// The order of results decides what a pick sees first: widgets over the 3D world, canvases by
// sorting order, within a canvas the one drawn on top, and in the world the nearest.
TEST(EventSystem, RaycastAllOrdersResults) {
    UiScene s;
    GameObject* top = s.rt.CreateObject("TopCanvas");
    top->AddComponent<Canvas>()->sortingOrder = 5;
    top->AddComponent<GraphicRaycaster>();
    GameObject* dialog = s.rt.CreateObject("Dialog", &top->transform());
    dialog->AddComponent<RectTransform>()->sizeDelta = {2000, 2000};
    dialog->AddComponent<Image>();
    GameObject* back = s.rt.CreateObject("BackCube");
    back->transform().localPosition = {0, 0, 5};
    back->AddComponent<BoxCollider>();

    PointerEventData at;
    at.position = {675, 400};  // over Right and its Icon, under the dialog
    std::vector<RaycastResult> results;
    EventSystem::current()->RaycastAll(at, results);
    std::vector<std::string> names;
    for (const auto& r : results) names.push_back(r.gameObject->name);
    EXPECT_EQ(names, (V{"Dialog", "Icon", "Right"}));

    at.position = {450, 810};
    EventSystem::current()->RaycastAll(at, results);
    names.clear();
    for (const auto& r : results) names.push_back(r.gameObject->name);
    EXPECT_EQ(names, (V{"Dialog", "Cube", "BackCube"}));
    EXPECT_NE(results[1].ToString().find("Name: Cube"), std::string::npos);
    EXPECT_NE(results[1].ToString().find("module: Main Camera"), std::string::npos);
    EXPECT_NE(results[0].ToString().find("module: TopCanvas"), std::string::npos);
    // From the near plane (0.3 m in front of the camera at z = -10) to the cube's face at -0.5.
    EXPECT_NEAR(results[1].distance, 9.2f, 1e-2f);

    // Hidden, non-target and disabled graphics are not hit.
    dialog->GetComponent<Image>()->raycastTarget = false;
    s.rt.Find("Icon")->SetActive(false);
    s.rt.Find("Left")->GetComponent<Image>()->enabled = false;
    at.position = {450, 400};  // on the edge shared by Left and Right
    EventSystem::current()->RaycastAll(at, results);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].gameObject->name, "Right");
}

// Touch phases, the one-event-per-finger-per-frame rule and the pointer position that follows
// the first finger.
TEST(Input, TouchesAdvanceOneInjectedEventPerFingerAndFrame) {
    Runtime rt{Services{}};
    Input::InjectPress(3, {10, 20});
    Input::InjectMove(3, {15, 25});
    Input::InjectPress(4, {500, 600});
    Input::InjectRelease(3, {30, 40});
    EXPECT_EQ(Input::touchCount(), 0) << "applied by the next frame";
    rt.Frame(0.02);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Input::mousePosition(), (Vector3{10, 20, 0}));
    rt.Frame(0.02);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{5, 5}));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    rt.Frame(0.02);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{30, 40}));
    rt.Frame(0.02);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
    EXPECT_EQ(Input::mousePosition(), (Vector3{500, 600, 0})) << "follows the first finger still down";

    LogCapture log;
    Input::InjectMove(9, {1, 1});
    Input::InjectPress(4, {1, 1});
    rt.Frame(0.02);
    EXPECT_TRUE(log.Contains("finger 9 is not down", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("finger 4 pressed while down", LogLevel::Warning));
    EXPECT_EQ(Input::touchCount(), 1);
}

// Layout rectangles in screen pixels, through anchors, pivot and the canvas scale.
TEST(RectTransform, ScreenRectFollowsAnchorsPivotAndScale) {
    Runtime rt{Services{}};
    GameObject* canvas = rt.CreateObject("Canvas");
    Canvas* c = canvas->AddComponent<Canvas>();
    GameObject* bar = rt.CreateObject("Bar", &canvas->transform());
    auto* r = bar->AddComponent<RectTransform>();
    r->anchorMin = {0, 1};
    r->anchorMax = {1, 1};
    r->pivot = {0.5f, 1};
    r->sizeDelta = {-20, 100};
    r->anchoredPosition = {0, -10};
    EXPECT_EQ(r->ScreenRect(), (Rect{10, 1490, 880, 100}));
    c->scaleFactor = 2;  // the canvas is 450 x 800 units
    EXPECT_EQ(r->CanvasRect(), (Rect{10, 690, 430, 100}));
    EXPECT_EQ(r->ScreenRect(), (Rect{20, 1380, 860, 200}));
    EXPECT_TRUE(r->ContainsScreenPoint({450, 1500}));
    EXPECT_FALSE(r->ContainsScreenPoint({450, 1300}));
}
