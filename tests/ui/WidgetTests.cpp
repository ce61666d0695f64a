// Buttons, input fields, canvas groups, the canvas scaler, layout groups and scroll views, driven
// through injected touches and keys like a player's. Guards against clicks that fire on a
// release elsewhere or while disabled, tints that stick, text limits counted in bytes, a
// composition leaking into the text, groups that fade or block only their own object, and lists
// that land in the wrong place or scroll past their ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include <cmath>
#include <functional>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/PressFeedback.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "tests/ui/UiFixture.h"

using namespace Engine;
using UiTest::UiScene;

namespace {

// "Panel" (100-500 x 100-500) holding "Ok", a button at 200-400 x 200-300.
struct ButtonScene : UiScene {
    GameObject* panel = nullptr;
    Button* button = nullptr;
    int clicks = 0;
    ButtonScene() {
        panel = Box("Panel", {100, 100, 400, 400});
        GameObject* ok = Box("Ok", {100, 100, 200, 100}, panel);
        button = ok->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
    }
    Image* image() const { return button->GetComponent<Image>(); }
};

}  // namespace

// A click needs press and release over the button, with it taking input at both ends.
TEST(Button, ClicksOnlyWhenPressedAndReleasedOverItWhileInteractable) {
    struct Case {
        const char* name;
        Vector2 press, release;
        std::function<void(ButtonScene&)> before;   // before the press
        std::function<void(ButtonScene&)> between;  // after the press, before the release
        int clicks;
    };
    const Case cases[] = {
        {"press and release inside", {300, 250}, {310, 260}, nullptr, nullptr, 1},
        {"release outside", {300, 250}, {300, 450}, nullptr, nullptr, 0},
        {"press outside, release inside", {300, 450}, {300, 250}, nullptr, nullptr, 0},
        {"not interactable", {300, 250}, {300, 250}, [](ButtonScene& s) { s.button->interactable = false; }, nullptr, 0},
        {"made not interactable while pressed", {300, 250}, {300, 250}, nullptr,
         [](ButtonScene& s) { s.button->interactable = false; }, 0},
        {"a canvas group above not interactable", {300, 250}, {300, 250},
         [](ButtonScene& s) { s.panel->AddComponent<CanvasGroup>()->interactable = false; }, nullptr, 0},
        {"a disabled canvas group has no say", {300, 250}, {300, 250},
         [](ButtonScene& s) {
             auto* g = s.panel->AddComponent<CanvasGroup>();
             g->interactable = false;
             g->enabled = false;
         },
         nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonScene s;
        if (c.before) c.before(s);
        Input::InjectPress(0, c.press);
        s.Frame();
        if (c.between) c.between(s);
        Input::InjectRelease(0, c.release);
        s.Frame();
        s.Frame();
        EXPECT_EQ(s.clicks, c.clicks);
    }
}

// The dialog's pattern: a listener clearing the list and adding a new one runs once, and the
// new one only from the next click.
TEST(Button, ListenersChangedDuringAClickApplyFromTheNextClick) {
    ButtonScene s;
    std::vector<std::string> calls;
    s.button->onClick.RemoveAllListeners();
    s.button->onClick.AddListener([&] {
        calls.push_back("first");
        s.button->onClick.RemoveAllListeners();
        s.button->onClick.AddListener([&] { calls.push_back("second"); });
    });
    s.Tap({300, 250});
    s.Tap({300, 250});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

// The pressed tint shows only while the finger is down over the button, and the disabled tint
// follows interactable and canvas groups in the same frame's picture; `color` stays the scene's.
TEST(Button, TintsItsGraphicForPressedAndDisabled) {
    ButtonScene s;
    s.image()->color = {1, 0.5f, 0, 1};
    const ColorBlock colors = s.button->colors;
    EXPECT_EQ(s.image()->DrawnColor(), (Color{1, 0.5f, 0, 1}));
    Input::InjectPress(0, {300, 250});
    s.Frame();
    EXPECT_EQ(s.image()->stateTint, colors.pressedColor);
    Input::InjectMove(0, {300, 450});  // slid off: normal again, though still down
    s.Frame();
    EXPECT_EQ(s.image()->stateTint, colors.normalColor);
    Input::InjectMove(0, {300, 260});
    s.Frame();
    EXPECT_EQ(s.image()->stateTint, colors.pressedColor);
    Input::InjectRelease(0);
    s.Frame();
    EXPECT_EQ(s.image()->stateTint, colors.normalColor);
    EXPECT_EQ(s.image()->color, (Color{1, 0.5f, 0, 1}));

    s.panel->AddComponent<CanvasGroup>()->interactable = false;
    s.Frame();
    EXPECT_EQ(s.image()->stateTint, colors.disabledColor);
    const Color drawn = s.image()->DrawnColor();
    EXPECT_FLOAT_EQ(drawn.g, 0.5f * colors.disabledColor.g);
    EXPECT_FLOAT_EQ(drawn.a, colors.disabledColor.a);
}

// The feel of a press: a pressed button and a pressed touch target draw themselves and every
// graphic under them squeezed about their centre until the finger goes up, also when the tap's own
// handler hid them; hits keep the whole rectangle. Guards against a squeeze that sticks after a
// tap that closed its window, one that leaves children behind, and one that moves the hit area.
TEST(PressFeedback, APressSqueezesTheElementAndItsChildrenUntilTheRelease) {
    struct Case {
        const char* what;
        bool button;           // a Button, else a PressFeedback on a plain touch target
        bool hideOnRelease;    // the release's handler hides the element
    } cases[] = {{"button", true, false}, {"touch target", false, false}, {"touch target hidden by its tap", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiScene s;
        GameObject* target = s.Box("Target", {200, 200, 200, 100});
        GameObject* icon = s.Box("Icon", {50, 25, 100, 50}, target);  // 250-350 x 225-275 on the canvas
        struct Hider : Behaviour<Hider>, IPointerUpHandler {
            void OnPointerUp(const PointerEventDataPtr&) override { gameObject()->SetActive(false); }
        };
        if (c.button) {
            target->AddComponent<Button>()->pressedScale = 0.9f;
        } else {
            if (c.hideOnRelease) target->AddComponent<Hider>();
            target->AddComponent<PressFeedback>()->pressedScale = 0.9f;
        }
        auto* frame = target->GetComponent<Image>();
        auto* picture = icon->GetComponent<Image>();
        const Rect whole = frame->rectTransform()->CanvasRect();
        auto drawnBounds = [](Graphic& g) {
            const auto& verts = g.Mesh().Vertices();
            float x0 = verts[0].position.x, x1 = x0, y0 = verts[0].position.y, y1 = y0;
            for (const UIVertex& v : verts)
                x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x), y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
            return Rect{x0, y0, x1 - x0, y1 - y0};
        };
        Input::InjectPress(0, {300, 250});
        s.Frame();
        const Rect pressed = drawnBounds(*frame), iconPressed = drawnBounds(*picture);
        EXPECT_NEAR(pressed.width, 180, 1e-3);
        EXPECT_NEAR(pressed.height, 90, 1e-3);
        EXPECT_NEAR(pressed.center().x, whole.center().x, 1e-3);
        EXPECT_NEAR(pressed.center().y, whole.center().y, 1e-3);
        EXPECT_NEAR(iconPressed.width, 90, 1e-3);
        EXPECT_NEAR(iconPressed.center().x, 300, 1e-3);  // squeezed about the target's centre, not its own
        EXPECT_TRUE(frame->Raycast({201, 201})) << "the hit area shrank with the picture";
        Input::InjectRelease(0, {300, 250});
        s.Frame();
        if (c.hideOnRelease) {
            EXPECT_FALSE(target->activeSelf());
            target->SetActive(true);
            s.Frame();
        }
        EXPECT_EQ(drawnBounds(*frame), whole);
        EXPECT_NEAR(drawnBounds(*picture).width, 100, 1e-3);
        EXPECT_EQ(frame->stateTint, Color::white());
    }
}

// A sliced image keeps its sprite's border at its size at the corners and stretches the middle;
// a rectangle too small for two borders shrinks them alike, and a sprite without a border draws
// whole. Guards against stretched corners (the look of every rounded panel) and uv seams.
TEST(Image, ASlicedImageKeepsItsCornersAndStretchesItsMiddle) {
    struct Case {
        const char* what;
        Rect rect;
        Sprite::Border border;
        float pixelsPerUnit;
        std::vector<float> xs, ys;  // the mesh's distinct columns and rows, canvas units
    } cases[] = {
        {"a wide panel", {0, 0, 400, 200}, {20, 30, 20, 10}, 1, {0, 20, 380, 400}, {0, 30, 190, 200}},
        {"half-size corners", {0, 0, 400, 200}, {20, 30, 20, 10}, 2, {0, 10, 390, 400}, {0, 15, 195, 200}},
        {"too narrow for both borders", {0, 0, 20, 200}, {20, 30, 20, 10}, 1, {0, 10, 20}, {0, 30, 190, 200}},
        {"no border", {0, 0, 400, 200}, {0, 0, 0, 0}, 1, {0, 400}, {0, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiScene s;
        auto* image = s.Box("Panel", c.rect)->GetComponent<Image>();
        image->sprite = Sprite{.name = "panel", .width = 64, .height = 64, .border = c.border};
        image->type = Image::Type::Sliced;
        image->pixelsPerUnit = c.pixelsPerUnit;
        std::set<float> xs, ys;
        const VertexHelper& mesh = image->Mesh();
        for (int i : mesh.Indices()) {
            const UIVertex& v = mesh.Vertices()[static_cast<size_t>(i)];
            xs.insert(v.position.x);
            ys.insert(v.position.y);
            // The corners map to the sprite's corners, the border lines to its border lines (where
            // they have not met in the middle).
            if (c.xs.size() < 4) continue;
            if (v.position.x == c.xs.front()) EXPECT_EQ(v.uv.x, 0);
            if (v.position.x == c.xs.back()) EXPECT_EQ(v.uv.x, 1);
            if (c.border.left > 0 && v.position.x == c.xs[1]) EXPECT_FLOAT_EQ(v.uv.x, c.border.left / 64.0f);
            if (c.border.bottom > 0 && v.position.y == c.ys[1]) EXPECT_FLOAT_EQ(v.uv.y, c.border.bottom / 64.0f);
        }
        EXPECT_EQ(std::vector<float>(xs.begin(), xs.end()), c.xs);
        EXPECT_EQ(std::vector<float>(ys.begin(), ys.end()), c.ys);
    }
}

// Alphas multiply down the hierarchy (also through disabled-looking but enabled nesting), and a
// group that does not block raycasts lets hits through to what lies under all its elements.
TEST(CanvasGroup, AlphaMultipliesDownAndBlocksRaycastsFalseLetsHitsThrough) {
    GameObject* back = nullptr;
    GameObject* panel = nullptr;
    GameObject* ok = nullptr;
    int clicks = 0, backClicks = 0;
    UiScene s([&](UiScene& u) {
        back = u.Box("Back", {0, 0, 900, 1600});  // first, so drawn under the panel
        back->AddComponent<Button>()->onClick.AddListener([&] { ++backClicks; });
        panel = u.Box("Panel", {100, 100, 400, 400});
        ok = u.Box("Ok", {100, 100, 200, 100}, panel);
        ok->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    });
    auto* outer = panel->AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    auto* inner = ok->AddComponent<CanvasGroup>();
    inner->alpha = 0.4f;
    ok->GetComponent<Image>()->color = {1, 1, 1, 0.5f};
    EXPECT_FLOAT_EQ(ok->GetComponent<Image>()->DrawnColor().a, 0.5f * 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(panel->GetComponent<Image>()->DrawnColor().a, 0.5f);
    EXPECT_FLOAT_EQ(back->GetComponent<Image>()->DrawnColor().a, 1);

    std::vector<RaycastResult> hits;
    PointerEventData at;
    at.position = {300, 250};
    EventSystem::current()->RaycastAll(at, hits);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits.front().gameObject->name, "Ok");
    outer->blocksRaycasts = false;
    EventSystem::current()->RaycastAll(at, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits.front().gameObject->name, "Back");
    // The press goes through to what lies under the group.
    s.Tap({300, 250});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(backClicks, 1);
}

namespace {

// A name field "Field" (100-700 x 700-800) with its label and placeholder, limit 8 code points,
// and a button "Decide" below it.
struct FieldScene : UiScene {
    InputField* field = nullptr;
    Text* label = nullptr;
    Text* placeholder = nullptr;
    std::vector<std::string> ended;
    FieldScene() {
        GameObject* f = Box("Field", {100, 700, 600, 100});
        field = f->AddComponent<InputField>();
        field->characterLimit = 8;
        GameObject* l = rt.CreateObject("Text", &f->transform());
        l->AddComponent<RectTransform>()->Stretch();
        label = l->AddComponent<Text>();
        label->fontSize = 40;
        GameObject* p = rt.CreateObject("Placeholder", &f->transform());
        p->AddComponent<RectTransform>()->Stretch();
        placeholder = p->AddComponent<Text>();
        placeholder->text = "なまえ";
        field->textComponent = label;
        field->placeholder = placeholder;
        field->onEndEdit.AddListener([this](const std::string& t) { ended.push_back(t); });
        Box("Decide", {300, 500, 300, 100})->AddComponent<Button>();
    }
    void Focus() { Tap({400, 750}); }
};

}  // namespace

// Focus comes with a click on the field and goes with a press elsewhere or Enter, raising
// onEndEdit exactly once each time; typing reaches only a focused field.
TEST(InputField, FocusFollowsClicksAndEnterAndEndsEditingOnce) {
    FieldScene s;
    Input::InjectText("ab");
    s.Frame();
    EXPECT_EQ(s.field->text, "");  // not focused: the keys go nowhere
    s.Focus();
    EXPECT_TRUE(s.field->isFocused());
    EXPECT_TRUE(Input::textInputActive());
    Input::InjectText("ab");
    Input::InjectKey(KeyCode::Return);
    Input::InjectText("c");  // after Enter, in the same frame: the field is no longer focused
    s.Frame();
    EXPECT_EQ(s.field->text, "ab");
    EXPECT_FALSE(s.field->isFocused());
    EXPECT_FALSE(Input::textInputActive());
    s.Frame();
    EXPECT_EQ(s.ended, (std::vector<std::string>{"ab"}));

    s.Focus();
    Input::InjectText("d");
    s.Frame();
    Input::InjectPress(0, {450, 550});  // on the decide button
    s.Frame();
    EXPECT_FALSE(s.field->isFocused());
    Input::InjectRelease(0);
    s.Frame();
    EXPECT_EQ(s.ended, (std::vector<std::string>{"ab", "abd"}));

    // A press that slides off the field before release gives no focus.
    s.Tap({400, 750}, {400, 300});
    EXPECT_FALSE(s.field->isFocused());
    s.field->interactable = false;
    s.Focus();
    EXPECT_FALSE(s.field->isFocused());
}

// The limit counts code points, not bytes; Backspace takes one whole code point however many
// bytes it has; the caret moves by code points and typing goes in at it.
TEST(InputField, EditsByCodePoints) {
    struct Case {
        const char* name;
        std::vector<KeyboardEvent> keys;
        std::string text;
        int caret;
    };
    using K = KeyboardEvent;
    auto T = [](const char* t) { return K{K::Kind::Text, t, KeyCode::Return}; };
    auto Key = [](KeyCode k) { return K{K::Kind::Key, "", k}; };
    const Case cases[] = {
        {"kana to the limit", {T("みなとまちのひとたち")}, "みなとまちのひと", 8},
        {"limit over several inserts", {T("ab"), T("かきくけこさしす")}, "abかきくけこさ", 8},
        {"backspace on a three-byte code point", {T("ミナト"), Key(KeyCode::Backspace)}, "ミナ", 2},
        {"backspace on a four-byte code point", {T("a\xF0\x9F\x98\x80"), Key(KeyCode::Backspace)}, "a", 1},
        {"backspace at the start does nothing", {T("ab"), Key(KeyCode::Home), Key(KeyCode::Backspace)}, "ab", 0},
        {"insert at the caret", {T("ミト"), Key(KeyCode::LeftArrow), T("ナ")}, "ミナト", 2},
        {"delete after the caret", {T("ミナト"), Key(KeyCode::Home), Key(KeyCode::Delete)}, "ナト", 0},
        {"right stops at the end", {T("ab"), Key(KeyCode::RightArrow)}, "ab", 2},
        {"controls in text are dropped", {T("a\nb\tc")}, "abc", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldScene s;
        s.Focus();
        for (const K& e : c.keys) {
            if (e.kind == K::Kind::Text) Input::InjectText(e.text);
            else Input::InjectKey(e.key);
        }
        s.Frame();
        EXPECT_EQ(s.field->text, c.text);
        EXPECT_EQ(s.field->caretPosition, c.caret);
        EXPECT_EQ(s.label->text, c.text);
    }
}

// The input method's composition is shown at the caret but is no part of the text until
// committed; keys belong to the input method while it composes; the placeholder shows only
// while nothing at all is shown.
TEST(InputField, CompositionIsShownButNotCommitted) {
    FieldScene s;
    s.Focus();
    EXPECT_TRUE(s.placeholder->enabled);
    Input::InjectText("ミ");
    s.Frame();
    Input::InjectComposition("なと");
    Input::InjectKey(KeyCode::Backspace);  // the composer's, not the field's
    s.Frame();
    EXPECT_EQ(s.field->text, "ミ");
    EXPECT_EQ(s.label->text, "ミなと");
    EXPECT_EQ(s.field->CompositionRange(), (std::pair<int, int>{1, 3}));
    EXPECT_FALSE(s.placeholder->enabled);
    ASSERT_TRUE(s.field->CompositionUnderline());
    // Fixed measure: the underline runs under two full-width code points of 40 units.
    EXPECT_FLOAT_EQ(s.field->CompositionUnderline()->width, 80);
    Input::InjectComposition("");
    Input::InjectText("ナト");
    s.Frame();
    EXPECT_EQ(s.field->text, "ミナト");
    EXPECT_EQ(s.label->text, "ミナト");
    EXPECT_FALSE(s.field->CompositionUnderline());

    // Focus lost mid-composition: the composition is not kept or shown.
    Input::InjectComposition("か");
    s.Frame();
    Input::InjectKey(KeyCode::Return);  // the input method's while composing
    s.Frame();
    EXPECT_TRUE(s.field->isFocused());
    s.Tap({800, 100});
    EXPECT_FALSE(s.field->isFocused());
    EXPECT_EQ(s.label->text, "ミナト");
    EXPECT_EQ(s.ended, (std::vector<std::string>{"ミナト"}));
    s.field->text = "";
    s.Frame();
    EXPECT_TRUE(s.placeholder->enabled);
}

// A key belongs to the input method only while it composes at the key's place in the frame: on
// a slow frame a Backspace and the start of the next composition arrive together, and the
// Backspace is the field's (it was dropped when the frame's last composition decided).
TEST(InputField, KeysGoToTheComposerOnlyWhileItComposesAtTheirTurn) {
    using K = KeyboardEvent;
    auto T = [](const char* t) { return K{K::Kind::Text, t, KeyCode::Return}; };
    auto C = [](const char* t) { return K{K::Kind::Composition, t, KeyCode::Return}; };
    auto Key = [](KeyCode k) { return K{K::Kind::Key, "", k}; };
    struct Case {
        const char* name;
        const char* composingBefore;  // the composition shown when the frame starts
        std::vector<KeyboardEvent> keys;
        std::string text, shown;
        bool focused;
    };
    const Case cases[] = {
        {"backspace, then a composition begins", "", {Key(KeyCode::Backspace), C("k")}, "ミ", "ミk", true},
        {"a composition begins, then backspace", "", {C("k"), Key(KeyCode::Backspace)}, "ミナ", "ミナk", true},
        {"the composer takes its last letter, then backspace", "k", {C(""), Key(KeyCode::Backspace)}, "ミ", "ミ", true},
        {"backspace while composing all frame", "か", {Key(KeyCode::Backspace), C("き")}, "ミナ", "ミナき", true},
        {"committed, then backspace", "か", {T("カ"), C(""), Key(KeyCode::Backspace)}, "ミナ", "ミナ", true},
        {"enter, then a composition begins", "", {Key(KeyCode::Return), C("k")}, "ミナ", "ミナ", false},
        {"enter commits the composition", "か", {Key(KeyCode::Return), T("か"), C("")}, "ミナか", "ミナか", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldScene s;
        s.Focus();
        Input::InjectText("ミナ");
        Input::InjectComposition(c.composingBefore);
        s.Frame();
        for (const K& e : c.keys) {
            if (e.kind == K::Kind::Text) Input::InjectText(e.text);
            else if (e.kind == K::Kind::Composition) Input::InjectComposition(e.text);
            else Input::InjectKey(e.key);
        }
        s.Frame();
        EXPECT_EQ(s.field->text, c.text);
        EXPECT_EQ(s.label->text, c.shown);
        EXPECT_EQ(s.field->isFocused(), c.focused);
    }
}

// The caret stands after the text, blinking on real time, and only while focused.
TEST(InputField, CaretStandsAfterTheTextWhileFocused) {
    FieldScene s;
    EXPECT_FALSE(s.field->CaretRect());
    s.Focus();
    Input::InjectText("ab");
    s.Frame();
    auto caret = s.field->CaretRect();
    ASSERT_TRUE(caret);
    // Field from x 100; "ab" at half of 40 units each.
    EXPECT_FLOAT_EQ(caret->x, 140);
    EXPECT_FLOAT_EQ(caret->yMax(), 800);
    s.Frame(0.7);  // past half a blink at 0.85 a second
    EXPECT_FALSE(s.field->CaretRect());
}

// The design's 900 x 1600 fills the letterboxed picture: the scale follows the camera's
// viewport, which the 3D letterbox narrows on wide screens and lowers on tall ones.
TEST(CanvasScaler, ScalesTheDesignToTheLetterboxedPicture) {
    struct Case {
        int width, height;
        Rect viewport;  // the camera's, as the letterbox sets it
        float scale;
        Rect canvasPixels;
    };
    const Case cases[] = {
        {900, 1600, {0, 0, 1, 1}, 1, {0, 0, 900, 1600}},
        {1000, 800, {0.275f, 0, 0.45f, 1}, 0.5f, {275, 0, 450, 800}},
        {1080, 2400, {0, 0.1f, 1, 0.8f}, 1.2f, {0, 240, 1080, 1920}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Camera* camera = nullptr;
        UiScene s([&](UiScene& u) {
            camera = u.rt.CreateObject("Main Camera")->AddComponent<Camera>();
            camera->rect = c.viewport;
            u.canvas->GetComponent<Canvas>()->worldCamera = camera;
            u.canvas->AddComponent<CanvasScaler>();
            u.Box("Corner", {0, 0, 900, 100});
        });
        Screen::SetResolution(c.width, c.height);
        s.Frame();
        EXPECT_NEAR(s.canvas->GetComponent<Canvas>()->scaleFactor, c.scale, 1e-4);
        const Rect bar = s.rt.Find("Corner")->GetComponent<RectTransform>()->ScreenRect();
        EXPECT_NEAR(bar.x, c.canvasPixels.x, 0.01);
        EXPECT_NEAR(bar.y, c.canvasPixels.y, 0.01);
        EXPECT_NEAR(bar.width, c.canvasPixels.width, 0.01);
        Screen::SetResolution(900, 1600);
    }
}

namespace {
// A list "List" at 100-500 x 200-1000 with `count` rows of 100 x 80 under a layout group.
template <class Group>
struct ListScene : UiScene {
    Group* group = nullptr;
    std::vector<RectTransform*> rows;
    ListScene(int count, const std::function<void(Group&)>& setUp) {
        GameObject* list = this->Box("List", {100, 200, 400, 800});
        group = list->template AddComponent<Group>();
        setUp(*group);
        for (int i = 0; i < count; ++i) {
            GameObject* row = this->Box(("Row" + std::to_string(i)).c_str(), {0, 0, 100, 80}, list);
            rows.push_back(row->GetComponent<RectTransform>());
        }
        this->Frame();
    }
    Rect At(int i) const { return rows[static_cast<size_t>(i)]->CanvasRect(); }
};
}  // namespace

TEST(LayoutGroup, VerticalPlacesActiveChildrenDownFromTheTop) {
    ListScene<VerticalLayoutGroup> s(3, [](VerticalLayoutGroup& g) {
        g.padding = {10, 20, 30, 0};
        g.spacing = 5;
        g.childControlWidth = false;
    });
    EXPECT_EQ(s.At(0), (Rect{110, 1000 - 30 - 80, 100, 80}));
    EXPECT_EQ(s.At(1), (Rect{110, 1000 - 30 - 165, 100, 80}));
    EXPECT_EQ(s.At(2), (Rect{110, 1000 - 30 - 250, 100, 80}));
    EXPECT_FLOAT_EQ(s.group->PreferredHeight(), 30 + 3 * 80 + 2 * 5);
    // A hidden row leaves no gap.
    s.rows[1]->gameObject()->SetActive(false);
    s.Frame();
    EXPECT_EQ(s.At(2), (Rect{110, 1000 - 30 - 165, 100, 80}));

    struct Case {
        TextAnchor alignment;
        bool controlWidth, controlHeight;
        Rect first;
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, true, false, {100, 920, 400, 80}},
        {TextAnchor::UpperCenter, false, false, {250, 920, 100, 80}},
        {TextAnchor::MiddleRight, false, false, {400, 600, 100, 80}},  // block of 160 centred on 600
        {TextAnchor::LowerLeft, false, false, {100, 200 + 80, 100, 80}},
        {TextAnchor::UpperLeft, true, true, {100, 600, 400, 400}},            // two rows share 800
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        ListScene<VerticalLayoutGroup> t(2, [&](VerticalLayoutGroup& g) {
            g.childAlignment = c.alignment;
            g.childControlWidth = c.controlWidth;
            g.childControlHeight = c.controlHeight;
        });
        EXPECT_EQ(t.At(0), c.first);
    }
}

TEST(LayoutGroup, GridFillsRowsLeftToRightFromTheTop) {
    ListScene<GridLayoutGroup> s(5, [](GridLayoutGroup& g) {
        g.cellSize = {120, 100};
        g.spacing = {10, 20};
    });
    // 400 wide: (400 + 10) / 130 = 3 columns.
    EXPECT_EQ(s.group->ColumnCount(), 3);
    EXPECT_EQ(s.At(0), (Rect{100, 900, 120, 100}));
    EXPECT_EQ(s.At(2), (Rect{360, 900, 120, 100}));
    EXPECT_EQ(s.At(3), (Rect{100, 780, 120, 100}));
    EXPECT_FLOAT_EQ(s.group->PreferredHeight(), 220);

    ListScene<GridLayoutGroup> fixed(5, [](GridLayoutGroup& g) {
        g.cellSize = {100, 100};
        g.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        g.constraintCount = 2;
        g.childAlignment = TextAnchor::UpperCenter;
    });
    EXPECT_EQ(fixed.At(0), (Rect{200, 900, 100, 100}));
    EXPECT_EQ(fixed.At(1), (Rect{300, 900, 100, 100}));
    EXPECT_EQ(fixed.At(4), (Rect{200, 700, 100, 100}));
}

namespace {
// A scroll view "View" at 100-500 x 400-800 (mask on it) over content of 10 rows of 100, each
// row a button counting its clicks, fitted by a vertical layout group.
struct ScrollScene : UiScene {
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<int> clicks = std::vector<int>(10, 0);
    ScrollScene() {
        GameObject* view = Box("View", {100, 400, 400, 400});
        view->AddComponent<RectMask2D>();
        scroll = view->AddComponent<ScrollRect>();
        GameObject* c = rt.CreateObject("Content", &view->transform());
        content = c->AddComponent<RectTransform>();
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        content->sizeDelta = {0, 0};
        c->AddComponent<VerticalLayoutGroup>();
        c->AddComponent<ContentSizeFitter>();
        for (int i = 0; i < 10; ++i) {
            GameObject* row = Box(("Row" + std::to_string(i)).c_str(), {0, 0, 400, 100}, c);
            row->AddComponent<Button>()->onClick.AddListener([this, i] { ++clicks[static_cast<size_t>(i)]; });
        }
        scroll->content = content;
        Frame();
    }
    float y() const { return content->anchoredPosition.y; }
    void Drag(Vector2 from, float dy, int steps) {
        Input::InjectPress(0, from);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            Input::InjectMove(0, {from.x, from.y + dy * static_cast<float>(i) / static_cast<float>(steps)});
            Frame();
        }
        Input::InjectRelease(0);
        Frame();
    }
};
}  // namespace

// Content follows the finger, keeps going after a fling and slows down, stretches past an end
// only part of the way and springs back, and a clamped view never passes its ends.
TEST(ScrollRect, DragsWithInertiaAndKeepsToItsEnds) {
    {
        ScrollScene s;
        EXPECT_FLOAT_EQ(s.content->CanvasRect().height, 1000);
        s.Drag({300, 500}, 200, 4);  // up by 200 pixels over 4 frames
        // The content follows the finger from where the drag began (past the threshold, at the
        // first move of 50), plus the release frame's inertia.
        const float released = s.y();
        EXPECT_GT(released, 150);
        s.Frame();
        const float moved = s.y() - released;
        EXPECT_GT(moved, 0);  // inertia
        for (int i = 0; i < 120; ++i) s.Frame();
        EXPECT_GT(s.y(), released + moved);
        const float settled = s.y();
        s.Frame();
        EXPECT_FLOAT_EQ(s.y(), settled);  // stopped
        EXPECT_LE(s.y(), 600 + 1e-3);      // 1000 of content in 400 of view
    }
    {
        ScrollScene s;
        s.Drag({300, 500}, -300, 3);  // pulled down past the top
        EXPECT_LT(s.y(), 0);
        EXPECT_GT(s.y(), -300);  // stretched less than the finger went
        for (int i = 0; i < 60; ++i) s.Frame();
        EXPECT_NEAR(s.y(), 0, 0.01);
    }
    {
        ScrollScene s;
        s.scroll->movementType = ScrollRect::MovementType::Clamped;
        s.Drag({300, 500}, 2000, 5);
        for (int i = 0; i < 30; ++i) {
            EXPECT_LE(s.y(), 600 + 1e-3);
            s.Frame();
        }
        EXPECT_FLOAT_EQ(s.y(), 600);
        Input::InjectScroll({300, 500}, {0, 250});  // a turn away from the user: towards the top
        s.Frame();
        EXPECT_FLOAT_EQ(s.y(), 350);
    }
}

// Rows scrolled out of the viewport take no hits where they lie outside it, a tap on a row
// clicks it, and a drag that started on a row clicks nothing.
TEST(ScrollRect, ClipsHitsToTheViewportAndADragIsNoClick) {
    ScrollScene s;
    // Row 4 lies at 300-400 of the canvas, below the view (400-800): the tap finds nothing.
    s.Tap({300, 350});
    EXPECT_EQ(s.clicks[4], 0);
    s.Tap({300, 750});
    EXPECT_EQ(s.clicks[0], 1);
    s.Drag({300, 750}, 150, 3);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(s.clicks[static_cast<size_t>(i)], i == 0 ? 1 : 0);
    const auto clip = RectMask2D::ClipRectOf(*s.rt.Find("Row4"));
    ASSERT_TRUE(clip);
    EXPECT_EQ(*clip, (Rect{100, 400, 400, 400}));
}

// Nested masks clip to their overlap; a disabled mask clips nothing; masks that do not meet hide
// everything below them. The frame's shared lookup answers as the one-object walk does, whichever
// object it is asked about first.
TEST(RectMask2D, NestedMasksClipToTheirOverlapAndTheSharedLookupAgrees) {
    UiScene s;
    GameObject* outer = s.Box("Outer", {100, 100, 400, 400});
    outer->AddComponent<RectMask2D>();
    GameObject* inner = s.Box("Inner", {200, 200, 400, 100}, outer);  // 300-700 x 300-400
    inner->AddComponent<RectMask2D>();
    GameObject* off = s.Box("Off", {0, 0, 50, 50}, inner);
    off->AddComponent<RectMask2D>()->enabled = false;
    GameObject* leaf = s.Box("Leaf", {10, 10, 10, 10}, off);
    GameObject* apart = s.Box("Apart", {500, 0, 50, 50}, outer);  // 600-650 x 100-150: outside Outer
    apart->AddComponent<RectMask2D>();
    GameObject* hidden = s.Box("Hidden", {0, 0, 10, 10}, apart);
    GameObject* free = s.Box("Free", {0, 0, 10, 10});

    struct Case {
        GameObject* object;
        std::optional<Rect> clip;  // nullopt: not clipped; zero width or height: hidden
    };
    const Case cases[] = {
        {outer, Rect{100, 100, 400, 400}}, {inner, Rect{300, 300, 200, 100}}, {off, Rect{300, 300, 200, 100}},
        {leaf, Rect{300, 300, 200, 100}},  {free, std::nullopt},
    };
    RectMask2D::Clips clips;
    // The deepest first, so that the lookup fills in the objects above on the way.
    for (GameObject* o : {leaf, hidden, outer, inner, off, apart, free})
        EXPECT_EQ(clips.Of(*o), RectMask2D::ClipRectOf(*o)) << o->name;
    for (const Case& c : cases) EXPECT_EQ(RectMask2D::ClipRectOf(*c.object), c.clip) << c.object->name;
    for (GameObject* o : {apart, hidden}) {
        const auto clip = RectMask2D::ClipRectOf(*o);
        ASSERT_TRUE(clip) << o->name;
        EXPECT_TRUE(clip->width <= 0 || clip->height <= 0) << o->name;
    }
}

// What a widget keeps of its hierarchy (its rectangle's parent and canvas, the canvas groups
// above it, its label's lines) is asked again at once, with no frame in between, after each
// change to that hierarchy. Guards the kept look-ups against answering for the old tree.
TEST(RectTransform, KeptLookUpsFollowEveryChangeOfTheHierarchyAtOnce) {
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    GameObject* item = nullptr;
    UiScene s([&](UiScene& u) {
        left = u.Box("Left", {0, 0, 400, 400});
        right = u.Box("Right", {500, 600, 400, 400});
        item = u.Box("Item", {10, 20, 100, 100}, left);
    });
    auto rect = [&] { return item->GetComponent<RectTransform>()->ScreenRect(); };
    auto alpha = [&] { return item->GetComponent<Image>()->DrawnColor().a; };
    ASSERT_EQ(rect(), (Rect{10, 20, 100, 100}));
    ASSERT_FLOAT_EQ(alpha(), 1);

    struct Step {
        const char* what;
        std::function<void()> change;
        Rect rect;    // screen pixels
        float alpha;  // drawn
    };
    CanvasGroup* group = nullptr;
    const Step steps[] = {
        {"moved to another parent", [&] { item->transform().SetParent(&right->transform(), false); }, {510, 620, 100, 100}, 1},
        {"a group added to the new parent", [&] { (group = right->AddComponent<CanvasGroup>())->alpha = 0.25f; },
         {510, 620, 100, 100}, 0.25f},
        {"the group switched off", [&] { group->enabled = false; }, {510, 620, 100, 100}, 1},
        {"the group on again and destroyed", [&] {
             group->enabled = true;
             s.rt.Destroy(group);
         }, {510, 620, 100, 100}, 1},
        {"its parent's rectangle destroyed", [&] { s.rt.Destroy(right->GetComponent<RectTransform>()); },
         {10, 20, 100, 100}, 1},
        {"a scaled canvas added to its parent", [&] { right->AddComponent<Canvas>()->scaleFactor = 2; }, {20, 40, 200, 200}, 1},
        {"back under the first parent", [&] { item->transform().SetParent(&left->transform(), false); }, {10, 20, 100, 100}, 1},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(rect(), step.rect) << step.what;
        EXPECT_FLOAT_EQ(alpha(), step.alpha) << step.what;
    }

    // A label's lines follow its text, its size in the font and its rectangle.
    GameObject* l = s.rt.CreateObject("Label", &left->transform());
    auto* lr = l->AddComponent<RectTransform>();
    lr->Stretch();
    auto* label = l->AddComponent<Text>();
    label->fontSize = 40;
    label->text = "あいう";
    EXPECT_EQ(label->Layout().lines.size(), 1u);
    label->text = "あいう\nえお";
    EXPECT_EQ(label->Layout().lines.size(), 2u) << "the text set";
    lr->sizeDelta = {-320, 0};  // 80 units: two glyphs a line
    EXPECT_EQ(label->Layout().lines.size(), 3u) << "the rectangle narrowed";
    label->fontSize = 80;
    EXPECT_EQ(label->Layout().lines.size(), 5u) << "the font enlarged";
    EXPECT_EQ(label->Layout("あ").lines.size(), 1u) << "another string shown";
    EXPECT_EQ(label->Layout().lines.size(), 5u) << "its own text again";
}
