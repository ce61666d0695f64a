// The touch layer: which events a UI element's touch source raises for a sequence of pointers,
// driven through the real UI event system by injected touches.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "field/InputExtensions.h"

using namespace Engine;
using Velbrook::Input::InputExtensions;
using Velbrook::Input::TouchEventArgs;
using Velbrook::Input::TouchEventSender;

namespace {

// A full-screen gesture panel "Screen" on a canvas, its touch source, and every event the source
// raises written as text: "down 0", "drag 0", "click 0", "up 0" (pointer ids), "pinch 50".
struct Panel {
    Runtime rt{Services{}};
    TouchEventSender* sender = nullptr;
    std::vector<std::string> events;
    // Building the panel runs the scene to a usable state and then listens: the scene is
    // registered, loaded and stepped once, the touch source is put on "Screen", and one recorder
    // is subscribed per event. The recorders hold this Panel's address, so a Panel must stay where
    // it was built and not be copied or moved.
    Panel() {
        rt.RegisterScene("s", [](Runtime& r, Scene&) {
            r.CreateObject("EventSystem")->AddComponent<EventSystem>();
            GameObject* canvas = r.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            canvas->AddComponent<RectTransform>();
            canvas->AddComponent<GraphicRaycaster>();
            GameObject* panel = r.CreateObject("Screen", &canvas->transform());
            panel->AddComponent<RectTransform>()->Stretch();
            panel->AddComponent<Image>();
        });
        rt.LoadSceneAsync("s", LoadSceneMode::Single);
        // The load is asynchronous, so one frame has to pass before the Find below, whose result
        // is used without a null check.
        rt.Frame(0.02);
        sender = InputExtensions::OnTouchEvent(rt.Find("Screen")->GetComponent<RectTransform>());
        // Makes a handler that logs its word and the pointer id. It keeps only the pointer to the
        // word, which is enough for the string literals passed here but would dangle for a
        // temporary string.
        auto note = [this](const char* what) {
            return [this, what](const TouchEventArgs& a) {
                events.push_back(std::string(what) + " " + std::to_string(a.pointerEventData->pointerId));
            };
        };
        sender->downEvent.Subscribe(note("down"));
        sender->dragEvent.Subscribe(note("drag"));
        sender->clickEvent.Subscribe(note("click"));
        sender->upEvent.Subscribe(note("up"));
        // Pinches carry a bare amount instead of a pointer record, hence the separate handler.
        // Rounding to a whole number lets the expected events be compared as exact text.
        sender->pinchEvent.push_back([this](float v) { events.push_back("pinch " + std::to_string(std::lround(v))); });
    }
};

// One injected input. For 's' the finger field holds the scroll amount, which may be negative, and
// not a pointer id.
struct Op {
    char kind;  // 'p' press, 'm' move, 'r' release, 's' a wheel's scroll of `finger` pixels
    int finger;
    Vector2 at;
};

struct Case {
    const char* name;
    std::vector<Op> ops;  // one per frame
    std::vector<std::string> events;
    // How many fingers the source still tracks after the last op. This can be 0 while fingers are
    // still pressed.
    size_t trackedAfter;
};

}  // namespace

TEST(TouchEventSender, RaisesEventsInOrderForPointerSequences) {
    // A pinch value is the current spread minus the spread at the presses, not the change since
    // the last move. With presses at x 400 and 500 the base is 100: a move to 380 gives 120 - 100
    // = 20, then 530 gives 150 - 100 = 50, then back to 400 gives 130 - 100 = 30. Any release
    // empties the tracked list, even that of an untracked third finger.
    const Case cases[] = {
        {"a tap: down, click, up; no drag, no pinch",
         {{'p', 0, {100, 100}}, {'r', 0, {100, 100}}},
         {"down 0", "click 0", "up 0"},
         0},
        {"a one-finger drag past the threshold: a drag per move, then click and up",
         {{'p', 0, {100, 100}}, {'m', 0, {100, 130}}, {'m', 0, {100, 160}}, {'r', 0, {100, 160}}},
         {"down 0", "drag 0", "drag 0", "click 0", "up 0"},
         0},
        {"moves under the threshold raise nothing",
         {{'p', 0, {100, 100}}, {'m', 0, {104, 103}}, {'r', 0, {104, 103}}},
         {"down 0", "click 0", "up 0"},
         0},
        {"two fingers: the pinch compares the spread with the press positions' spread",
         {{'p', 0, {400, 800}}, {'p', 1, {500, 800}}, {'m', 0, {380, 800}}, {'m', 1, {530, 800}}, {'m', 0, {400, 800}}},
         {"down 0", "down 1", "pinch 20", "pinch 50", "pinch 30"},
         2},
        {"the first finger moved before the second came down: still from the press positions",
         {{'p', 0, {400, 800}}, {'m', 0, {370, 800}}, {'p', 1, {500, 800}}, {'m', 1, {520, 800}}},
         {"down 0", "drag 0", "down 1", "pinch 50"},
         2},
        {"fingers closing give a negative pinch",
         {{'p', 0, {300, 800}}, {'p', 1, {600, 800}}, {'m', 1, {500, 800}}},
         {"down 0", "down 1", "pinch -100"},
         2},
        {"one of two fingers lifts: click and up, then the other's moves raise nothing",
         {{'p', 0, {400, 800}}, {'p', 1, {500, 800}}, {'r', 1, {500, 800}}, {'m', 0, {300, 800}}, {'m', 0, {200, 700}}},
         {"down 0", "down 1", "click 1", "up 1"},
         0},
        {"a third finger is not tracked; its drags pinch the two tracked ones; its release empties",
         {{'p', 0, {400, 800}}, {'p', 1, {500, 800}}, {'p', 2, {600, 300}}, {'m', 2, {600, 400}}, {'r', 2, {600, 400}}},
         {"down 0", "down 1", "down 2", "pinch 0", "click 2", "up 2"},
         0},
        {"a release far outside the press point still clicks",
         {{'p', 0, {100, 100}}, {'m', 0, {800, 1500}}, {'r', 0, {800, 1500}}},
         {"down 0", "drag 0", "click 0", "up 0"},
         0},
        {"a wheel's scroll is one pinch of its size, with no down, click or up",
         {{'s', 60, {300, 800}}, {'s', -25, {300, 800}}},
         {"pinch 60", "pinch -25"},
         0},
        {"a scroll while a finger is down keeps that finger tracked",
         {{'p', 0, {100, 100}}, {'s', 40, {300, 800}}, {'m', 0, {100, 140}}},
         {"down 0", "pinch 40", "drag 0"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Panel for each case, so that the log and the tracked fingers start empty.
        Panel p;
        for (const Op& op : c.ops) {
            if (op.kind == 'p') Engine::Input::InjectPress(op.finger, op.at);
            if (op.kind == 'm') Engine::Input::InjectMove(op.finger, op.at);
            if (op.kind == 'r') Engine::Input::InjectRelease(op.finger, op.at);
            if (op.kind == 's') Engine::Input::InjectScroll(op.at, {0, static_cast<float>(op.finger)});
            // A frame after each op makes the source see every step by itself, in the order
            // listed.
            p.rt.Frame(1.0 / 60);
        }
        // Comparing the whole log also catches extra events and a wrong order, such as an up
        // before its click.
        EXPECT_EQ(p.events, c.events);
        EXPECT_EQ(p.sender->touchData.size(), c.trackedAfter);
    }
}

// Subscribers read the live record: its delta per drag call, the press position, and a stored
// record that keeps showing the finger's current position.
TEST(TouchEventSender, ArgumentsCarryTheLivePointerRecord) {
    Panel p;
    std::vector<Vector2> deltas;
    // The delta is copied out during the call, because the record goes on changing with later
    // moves.
    auto token = p.sender->dragEvent.Subscribe(
        [&](const TouchEventArgs& a) { deltas.push_back(a.pointerEventData->delta); });
    Engine::Input::InjectPress(0, {100, 100});
    Engine::Input::InjectMove(0, {100, 140});
    Engine::Input::InjectMove(0, {110, 150});
    // Three frames for the three queued inputs: the moves must arrive as two drags, {0, 40} and
    // {10, 10}, not as one of {10, 50}.
    p.rt.Frame(0.02);
    p.rt.Frame(0.02);
    p.rt.Frame(0.02);
    EXPECT_EQ(deltas, (std::vector<Vector2>{{0, 40}, {10, 10}}));
    // Stops the test here if nothing is tracked, since the next lines index the first entry.
    ASSERT_EQ(p.sender->touchData.size(), 1u);
    EXPECT_EQ(p.sender->touchData[0]->position, (Vector2{110, 150}));
    EXPECT_EQ(p.sender->touchData[0]->pressPosition, (Vector2{100, 100}));

    // Unsubscribing removes only that handler; the built-in one stays.
    p.sender->dragEvent.Unsubscribe(token);
    // The two left are the source's built-in handler and the "drag" recorder subscribed by Panel.
    EXPECT_EQ(p.sender->dragEvent.handlerCount(), 2u);
    // The finger was never released, so this move is another drag; the count of deltas staying at
    // 2 shows that the removed handler is no longer called.
    Engine::Input::InjectMove(0, {110, 190});
    p.rt.Frame(0.02);
    EXPECT_EQ(deltas.size(), 2u);
    EXPECT_EQ(p.events.back(), "drag 0");
}

TEST(InputExtensions, OnTouchEventAddsOneSenderPerObjectAndNothingForMissingWidgets) {
    Panel p;
    GameObject* screen = p.rt.Find("Screen");
    Image* image = screen->GetComponent<Image>();
    EXPECT_EQ(InputExtensions::OnTouchEvent(image), p.sender) << "the widget form finds the rectangle form's sender";
    EXPECT_EQ(InputExtensions::OnTouchEvent(image), InputExtensions::OnTouchEvent(image));
    // Counts the components themselves, so a second sender added behind the first would be
    // noticed.
    EXPECT_EQ(screen->GetComponents<TouchEventSender>().size(), 1u);

    // The casts pick the form being called, so the null case is checked for widgets and rectangles
    // alike.
    EXPECT_EQ(InputExtensions::OnTouchEvent(static_cast<UIBehaviour*>(nullptr)), nullptr);
    EXPECT_EQ(InputExtensions::OnTouchEvent(static_cast<RectTransform*>(nullptr)), nullptr);
    Image loose;  // a widget on no object
    EXPECT_EQ(InputExtensions::OnTouchEvent(&loose), nullptr);

    GameObject* other = p.rt.CreateObject("Button");
    // The new object has no Image yet, so this call takes the adding path and the next one must
    // find the same component.
    Image* first = InputExtensions::GetOrAddComponent<Image>(other);
    EXPECT_EQ(InputExtensions::GetOrAddComponent<Image>(other), first);
    EXPECT_EQ(InputExtensions::GetOrAddComponent<Image>(nullptr), nullptr);
    // A copy of an element starts with its own, empty events.
    GameObject* copy = p.rt.Instantiate(*screen);
    // The one handler is the built-in one. The original's click event also has Panel's recorder,
    // so a copy that took over the subscriptions would count more and write into this Panel's log.
    EXPECT_EQ(copy->GetComponent<TouchEventSender>()->clickEvent.handlerCount(), 1u);
}
