// The window layouts read as data: the tree, its components and values as the file gives them,
// and refusals that name the node at fault and leave nothing half-built in the scene.
#include <gtest/gtest.h>

#include "content/UiLayout.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/PressFeedback.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/TweenAnimation.h"

using namespace Engine;
using Velbrook::Content::BuildUiFromText;

namespace {

// The stage for each build: a runtime whose one scene adds nothing itself, so what the tests find
// there came from the layout, and one sprite, Item_3, which has no border. Tests that expect a
// refusal after a good build make a second World, so the two never share a scene.
struct World {
    Runtime rt{Services{}};
    World() {
        rt.RegisterScene("s", [](Runtime&, Scene&) {});
        rt.LoadSceneAsync("s", LoadSceneMode::Single);
        // The load is asynchronous, so a frame is run before any layout is built, to let the scene
        // come up.
        rt.Frame(0.1);
        // A layout names a sprite by its group and its own name, so this one is "Items/Item_3". It
        // is the only sprite registered under "Items" here, which is what makes "Items/Item_9" a
        // missing one in the refusals below.
        rt.resources().RegisterSprites("Items", {Sprite{.name = "Item_3", .width = 64, .height = 64, .rgba = 0xff0000ff, .imagePath = ""}});
    }
};

// One window that exercises the common keys together: a canvas and a rect given as a word at the
// root, an inactive child with a group and a full rect, a text, an image with a half-transparent
// tint and a nested child, and a node marked as a template. The expected values in the first test
// are read off this text, so the two must change together.
const char* kWindow = R"({
  "name": "BagMenu", "canvas": {"sortingOrder": 5}, "rect": "stretch",
  "children": [
    {"name": "window", "active": false, "canvasGroup": {"alpha": 0.5, "blocksRaycasts": false},
     "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "pos": [0, -40], "size": [-80, 600]},
     "children": [
       {"name": "countText", "text": {"text": "003 / 009", "size": 48, "color": "#102030", "align": "MiddleRight"}},
       {"name": "button", "image": {"color": "#ff000080", "sprite": "Items/Item_3"},
        "children": [{"name": "point", "text": {"text": "ポイント"}}]}
     ]},
    {"name": "row", "template": "UI/BagRow", "children": [{"name": "itemName", "text": {"text": ""}}]}
  ]
})";

}  // namespace

// Walks the built tree from the root by slash-separated paths and compares each component with the
// value written in kWindow.
TEST(UiLayout, BuildsTheTreeWithTheFilesComponentsAndValues) {
    World w;
    // The result holds either the root object or an error text, so it is checked before it is
    // dereferenced; the assertion prints the error when the build fails.
    auto built = BuildUiFromText(w.rt, kWindow, nullptr);
    ASSERT_TRUE(built) << built.error();
    GameObject* menu = *built;
    EXPECT_EQ(menu->name, "BagMenu");
    ASSERT_NE(menu->GetComponent<Canvas>(), nullptr);
    EXPECT_EQ(menu->GetComponent<Canvas>()->sortingOrder, 5);

    // The file makes this node inactive, and Find must still reach it: an inactive node is built
    // like the others and only switched off.
    Transform* window = menu->transform().Find("window");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->gameObject()->activeSelf());
    auto* group = window->gameObject()->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_FALSE(group->blocksRaycasts);
    // The file does not mention this key, so the group's default must survive the reading of its
    // other keys.
    EXPECT_TRUE(group->interactable);
    auto* rect = window->gameObject()->GetComponent<RectTransform>();
    EXPECT_EQ(rect->anchorMin, (Vector2{0, 1}));
    EXPECT_EQ(rect->pivot, (Vector2{0.5f, 1}));
    // The short keys of a rect map to longer fields: "pos" is the anchored position and "size" the
    // size delta, which may be negative, as -80 is here.
    EXPECT_EQ(rect->anchoredPosition, (Vector2{0, -40}));
    EXPECT_EQ(rect->sizeDelta, (Vector2{-80, 600}));

    auto* count = menu->transform().Find("window/countText")->gameObject()->GetComponent<Text>();
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text, "003 / 009");
    EXPECT_EQ(count->fontSize, 48);
    EXPECT_EQ(count->alignment, Text::Anchor::MiddleRight);
    // Each pair of hex digits is one channel over 255: in #102030 the green pair is 20, which is
    // 32.
    EXPECT_NEAR(count->color.g, 32 / 255.0f, 1e-6);

    auto* image = menu->transform().Find("window/button")->gameObject()->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->sprite.has_value());
    EXPECT_EQ(image->sprite->name, "Item_3");
    // A fourth pair is the alpha: the 80 in #ff000080 is 128 of 255.
    EXPECT_NEAR(image->color.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(menu->transform().Find("window/button/point")->gameObject()->GetComponent<Text>()->text, "ポイント");

    // A template node is not in the scene: it is kept for rows to be made from.
    EXPECT_EQ(menu->transform().Find("row"), nullptr);
    // The node is stored under the value of its "template" key, not under its own name "row", and
    // its children come with it.
    GameObject* row = w.rt.resources().LoadTemplate("UI/BagRow");
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->transform().Find("itemName"), nullptr);
}

// A misspelt key or a bad value must stop the build with the node's path, never pass silently or
// leave half a window in the scene.
TEST(UiLayout, RefusesABadLayoutNamingTheNodeAndLeavesNothingBehind) {
    // Pairs a layout holding one mistake with the whole message expected for it. The root of each
    // is named HUD, because the loop looks for that name afterwards; a case with another root
    // would pass that check without proving anything. A node without a name is reported under its
    // parent's path, and a text that does not parse has no path at all. A colour of the wrong
    // length gets the list of accepted forms in its message, one with a bad digit does not.
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"name": "HUD", "children": [{"name": "matNum", "txt": {}}]})", "HUD/matNum: unknown key \"txt\""},
        {R"({"name": "HUD", "children": [{"text": {}}]})", "HUD: a node needs a \"name\""},
        {R"({"name": "HUD", "image": {"color": "#12345"}})", "HUD.image.color: bad colour \"#12345\" (expected #rrggbb or #rrggbbaa)"},
        {R"({"name": "HUD", "image": {"color": "#12345g"}})", "HUD.image.color: bad colour \"#12345g\""},
        {R"({"name": "HUD", "image": {"sprite": "Items/Item_9"}})", "HUD.image.sprite: no sprite \"Items/Item_9\""},
        {R"({"name": "HUD", "image": {}, "text": {}})", "HUD: an object draws an image or a text, not both"},
        {R"({"name": "HUD", "rect": {"pos": [1]}})", "HUD.rect.pos: expected [x, y]"},
        {R"({"name": "HUD", "rect": "fill"})", "HUD.rect: a rect is \"stretch\" or an object"},
        {R"({"name": "HUD", "text": {"align": "Middle"}})", "HUD.text.align: unknown alignment \"Middle\""},
        {R"({"name": "HUD", "active": "no"})", "HUD.active: expected true or false"},
        {R"({"name": "HUD", "children": {}})", "HUD.children: expected a list"},
        {R"({"name": "HUD",)", "not a JSON text"},
        {R"({"name": "HUD", "image": {"type": "tiled"}})", "HUD.image.type: unknown image type \"tiled\" (simple or sliced)"},
        {R"({"name": "HUD", "image": {"pixelsPerUnit": 0}})", "HUD.image.pixelsPerUnit: must be above 0"},
        {R"({"name": "HUD", "text": {"style": "Italic"}})", "HUD.text.style: unknown style \"Italic\" (Normal or Bold)"},
        {R"({"name": "HUD", "press": {"scale": 0.9, "colour": "#ffffff"}})", "HUD.press: unknown key \"colour\""},
    };
    for (const auto& c : cases) {
        // A new world for each case, so that something left by one refusal cannot be found while
        // checking the next.
        World w;
        auto built = BuildUiFromText(w.rt, c.json, nullptr);
        ASSERT_FALSE(built) << c.json;
        // The whole text is compared, not a part of it, so rewording a message in the reader means
        // changing its row here.
        EXPECT_EQ(built.error(), c.message) << c.json;
        w.rt.Frame(0.1);  // destruction is deferred to the end of a frame
        EXPECT_EQ(w.rt.Find("HUD"), nullptr) << c.json;
    }
}

// The skin's keys: a sprite with a border is sliced unless the file says "simple", bold text,
// and the press feel of buttons and of plain touch targets.
TEST(UiLayout, SlicesBorderedSpritesAndGivesPressFeelAndBoldText) {
    World w;
    // The group's name has a slash of its own, so "UI/Skin/panel" must be read as group "UI/Skin"
    // and sprite "panel". The border is what separates this sprite from Item_3.
    w.rt.resources().RegisterSprites("UI/Skin", {Sprite{.name = "panel", .width = 128, .height = 128, .border = {40, 50, 40, 40}}});
    auto built = BuildUiFromText(w.rt, R"({"name": "W", "rect": "stretch", "children": [
        {"name": "panel", "image": {"sprite": "UI/Skin/panel"}},
        {"name": "whole", "image": {"sprite": "UI/Skin/panel", "type": "simple"}},
        {"name": "small", "image": {"sprite": "UI/Skin/panel", "pixelsPerUnit": 2}},
        {"name": "item", "image": {"sprite": "Items/Item_3"}},
        {"name": "ok", "image": {}, "button": {"pressedScale": 0.9}},
        {"name": "menuButton", "image": {}, "press": {"scale": 0.85, "tint": "#e0e0e0"}},
        {"name": "title", "text": {"text": "コレクション", "style": "Bold"}},
        {"name": "body", "text": {"text": "x"}}]})", nullptr);
    ASSERT_TRUE(built) << built.error();
    // Fetches the image at a path below the root. The path must name a node that the layout has,
    // since the result of Find is used at once.
    auto image = [&](const char* path) { return (*built)->transform().Find(path)->gameObject()->GetComponent<Image>(); };
    EXPECT_EQ(image("panel")->type, Image::Type::Sliced);
    EXPECT_EQ(image("whole")->type, Image::Type::Simple);
    // Setting pixelsPerUnit leaves the choice of type alone: the border still makes the image
    // sliced.
    EXPECT_EQ(image("small")->type, Image::Type::Sliced);
    EXPECT_EQ(image("small")->pixelsPerUnit, 2);
    EXPECT_EQ(image("item")->type, Image::Type::Simple) << "a picture without a border is drawn whole";
    // A button takes its scale from "pressedScale", while the plain touch target below takes it
    // from "scale" under "press"; both end in a field named pressedScale.
    EXPECT_FLOAT_EQ(w.rt.Find("ok")->GetComponent<Button>()->pressedScale, 0.9f);
    auto* press = w.rt.Find("menuButton")->GetComponent<PressFeedback>();
    ASSERT_NE(press, nullptr);
    EXPECT_FLOAT_EQ(press->pressedScale, 0.85f);
    // e0 is 224, so the tint is 224/255 in red; the layout gives it as six digits, without an
    // alpha.
    EXPECT_FLOAT_EQ(press->pressedTint.r, 0xe0 / 255.0f);
    EXPECT_EQ(w.rt.Find("title")->GetComponent<Text>()->fontStyle, Text::FontStyle::Bold);
    // The node gives no "style", so this checks the default beside the bold title.
    EXPECT_EQ(w.rt.Find("body")->GetComponent<Text>()->fontStyle, Text::FontStyle::Normal);
}

// The widgets that refer to their own children (a field's label, a scroll view's content) are
// wired to the children the file names, and a button tints the node's own graphic.
TEST(UiLayout, WiresButtonsFieldsAndScrollViewsToTheirParts) {
    World w;
    // The names under "inputField" and "scroll" are those of children listed later in the same
    // node, so the references can only be resolved once the children exist.
    auto built = BuildUiFromText(w.rt, R"({
      "name": "NameInput", "children": [
        {"name": "decideButton", "image": {"color": "#ffffff"}, "button": {"pressed": "#808080ff", "interactable": false}},
        {"name": "inputField", "image": {}, "inputField": {"textComponent": "text", "placeholder": "placeholder", "characterLimit": 10},
         "children": [{"name": "text", "text": {}}, {"name": "placeholder", "text": {"text": "なまえ"}}]},
        {"name": "list", "mask": true, "scroll": {"content": "content", "movement": "Clamped"},
         "children": [{"name": "content", "grid": {"cellSize": [150, 150], "spacing": [10, 10], "columns": 5}}]}
      ]})", nullptr);
    ASSERT_TRUE(built) << built.error();
    Transform& root = (*built)->transform();
    auto* button = root.Find("decideButton")->gameObject()->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->interactable);
    // The layout never names a target graphic: the button takes the image of its own node. The
    // references are held in handles, hence the Get before the pointers are compared.
    EXPECT_EQ(button->targetGraphic.Get(), root.Find("decideButton")->gameObject()->GetComponent<Image>());
    EXPECT_NEAR(button->colors.pressedColor.r, 128 / 255.0f, 1e-6);

    auto* field = root.Find("inputField")->gameObject()->GetComponent<InputField>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->characterLimit, 10);
    // The name is looked up from the field's own node, so "text" means "inputField/text" here and
    // not a child of the root.
    EXPECT_EQ(field->textComponent.Get(), root.Find("inputField/text")->gameObject()->GetComponent<Text>());
    EXPECT_EQ(field->placeholder.Get(), root.Find("inputField/placeholder")->gameObject()->GetComponent<Text>());

    auto* scroll = root.Find("list")->gameObject()->GetComponent<ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->movementType, ScrollRect::MovementType::Clamped);
    EXPECT_EQ(scroll->content.Get(), root.Find("list/content")->gameObject()->GetComponent<RectTransform>());
    auto* grid = root.Find("list/content")->gameObject()->GetComponent<GridLayoutGroup>();
    ASSERT_NE(grid, nullptr);
    // The single key "columns" sets two fields: the kind of constraint and, on the next line, its
    // count.
    EXPECT_EQ(grid->constraint, GridLayoutGroup::Constraint::FixedColumnCount);
    EXPECT_EQ(grid->constraintCount, 5);

    // A reference to a child that is not there must refuse the build rather than leave the widget
    // unwired; the message gives the key at fault and the name it looked for.
    World again;
    auto missing = BuildUiFromText(again.rt, R"({"name": "list", "scroll": {"content": "nothing"}})", nullptr);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "list.scroll.content: no child \"nothing\"");
}

// A window's open animation comes from its file: the player and its tweens on the node, each
// driving the child it names, from and to the file's values.
TEST(UiLayout, GivesAWindowItsTweensFromTheFile) {
    World w;
    // The group tween runs from 0 to 0.5 s, the scale tween from 0.25 to 0.5 s, and the colour
    // tween has no length. Targets are paths from the node that holds "tweens", which is why the
    // title is given as "window/title".
    auto built = BuildUiFromText(w.rt, R"({
      "name": "BagMenu",
      "tweens": [{"kind": "CanvasGroup", "target": "window", "time": 0.5, "from": 0, "to": 1},
                 {"kind": "Scale", "target": "window", "start": 0.25, "time": 0.25, "from": [0.5, 0.5, 1], "to": [1, 1, 1]},
                 {"kind": "Color", "target": "window/title", "time": 0, "from": "#00000000", "to": "#ff0000"}],
      "children": [{"name": "window", "canvasGroup": {"alpha": 0},
                    "children": [{"name": "title", "text": {"text": "バッグ"}}]}]})", nullptr);
    ASSERT_TRUE(built) << built.error();
    auto* anime = (*built)->GetComponent<Velbrook::TweenAnimation>();
    ASSERT_NE(anime, nullptr);
    anime->Play(false);
    // Ten frames of 0.1 s make about one second, twice the animation's length, so the player must
    // have stopped by itself with each tween at its "to" value.
    for (int i = 0; i < 10; ++i) w.rt.Frame(0.1);
    EXPECT_FALSE(anime->playing);
    // The total is the latest end among the tweens, start plus time: 0.25 + 0.25 and 0 + 0.5 both
    // give 0.5.
    EXPECT_FLOAT_EQ(anime->totalTime, 0.5f);
    Transform* window = (*built)->transform().Find("window");
    // The file sets this alpha to 0, so a value of 1 can only come from the tween.
    EXPECT_FLOAT_EQ(window->gameObject()->GetComponent<CanvasGroup>()->alpha, 1);
    EXPECT_FLOAT_EQ(window->localScale.x, 1);
    // Checks that a tween of zero length still reaches its end value, and that a colour of six
    // digits is opaque: #ff0000 gives an alpha of 1.
    EXPECT_EQ(window->Find("title")->gameObject()->GetComponent<Text>()->color, (Color{1, 0, 0, 1}));

    World again;
    auto bad = BuildUiFromText(again.rt, R"({"name": "w", "tweens": [{"kind": "Spin", "from": 0, "to": 1}]})", nullptr);
    ASSERT_FALSE(bad);
    // The path counts the tweens from 0, so the index points at the entry in the file's list.
    EXPECT_EQ(bad.error(), "w.tweens[0].kind: unknown tween \"Spin\"");
}
