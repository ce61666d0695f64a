// The widgets drawn by the desktop front end offscreen and read back: a panel with a button, a
// Japanese label, a faded square and a scroll list clipped to its viewport, on a canvas scaled
// to a 450 x 800 window. Guards against masks that do not clip, tints and canvas-group alpha
// that never reach the picture, and text drawn off its rectangle or not at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Runtime.h"
#include "engine/front/sdl/SdlFront.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/core/Utf8.h"

using namespace Engine;

namespace {

GameObject* Box(Runtime& rt, GameObject* parent, const char* name, Rect r, Color c) {
    GameObject* o = rt.CreateObject(name, &parent->transform());
    auto* rect = o->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->anchoredPosition = {r.x, r.y};
    rect->sizeDelta = {r.width, r.height};
    o->AddComponent<Image>()->color = c;
    return o;
}

struct Pixel {
    int r, g, b;
};

}  // namespace

TEST(WidgetDrawing, APanelWithAButtonALabelAndAClippedListIsDrawnWhereTheRectsSay) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Runtime rt{Services{}};
    Text* label = nullptr;
    rt.RegisterScene("widgets", [&](Runtime& r, Scene&) {
        r.CreateObject("EventSystem")->AddComponent<EventSystem>();
        GameObject* canvas = r.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<GraphicRaycaster>();
        canvas->AddComponent<CanvasScaler>();
        // Canvas units; the window is half the design, so pixels are half of these.
        GameObject* panel = Box(r, canvas, "Panel", {100, 200, 700, 1200}, {0, 0, 0.8f, 1});
        Box(r, panel, "Ok", {100, 1000, 300, 100}, {1, 0, 0, 1})->AddComponent<Button>();
        GameObject* l = r.CreateObject("Label", &panel->transform());
        auto* lr = l->AddComponent<RectTransform>();
        lr->anchorMin = lr->anchorMax = lr->pivot = {0, 0};
        lr->anchoredPosition = {50, 800};
        lr->sizeDelta = {600, 150};
        label = l->AddComponent<Text>();
        label->text = "ひょうじできる広こくがありません。";
        label->fontSize = 60;
        label->color = {1, 1, 0, 1};
        GameObject* faded = Box(r, panel, "Faded", {450, 1000, 200, 100}, {1, 1, 1, 1});
        faded->AddComponent<CanvasGroup>()->alpha = 0.5f;
        GameObject* view = Box(r, panel, "View", {100, 100, 500, 500}, {0.2f, 0.2f, 0.2f, 1});
        view->AddComponent<RectMask2D>();
        auto* scroll = view->AddComponent<ScrollRect>();
        GameObject* content = r.CreateObject("Content", &view->transform());
        auto* cr = content->AddComponent<RectTransform>();
        cr->anchorMin = {0, 1};
        cr->anchorMax = {1, 1};
        cr->pivot = {0.5f, 1};
        cr->sizeDelta = {0, 0};
        content->AddComponent<VerticalLayoutGroup>()->spacing = 20;
        content->AddComponent<ContentSizeFitter>();
        for (int i = 0; i < 10; ++i) Box(r, content, "Row", {0, 0, 500, 100}, {0, 1, 0, 1});
        scroll->content = cr;
    });
    SdlFrontSettings settings;
    settings.noDisplay = NoDisplay::DrawOffscreen;
    settings.pacing = Pacing::None;
    auto opened = SdlFront::Open(rt, settings);
    ASSERT_TRUE(opened) << opened.error();
    auto front = std::move(opened.value());
    ASSERT_EQ(Screen::width(), 450);
    rt.LoadSceneAsync("widgets", LoadSceneMode::Single);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(front->Step(1.0 / 60));
    // A finger down on the button: it shows its pressed tint.
    Input::InjectPress(0, {125, 625});
    ASSERT_TRUE(front->Step(1.0 / 60));

    const FramePixels p = front->ReadPixels();
    auto at = [&](float cx, float cy) {  // canvas units to the pixel there
        const uint8_t* px = p.At(static_cast<int>(cx / 2), static_cast<int>(cy / 2));
        return Pixel{px[0], px[1], px[2]};
    };
    const std::string png = (std::filesystem::temp_directory_path() / "velbrook-widgets.png").string();
    EXPECT_TRUE(front->SavePng(png)) << png;

    // Outside the panel: the black of the window. The panel: its blue.
    EXPECT_EQ(at(50, 50).b, 0);
    EXPECT_NEAR(at(150, 300).b, 204, 2);
    // The pressed button: red times the pressed tint (0.78).
    EXPECT_NEAR(at(300, 1250).r, 199, 3);
    EXPECT_EQ(at(300, 1250).g, 0);
    // Half a white square over the blue panel.
    const Pixel half = at(650, 1250);
    EXPECT_NEAR(half.r, 128, 3);
    EXPECT_NEAR(half.b, 230, 3);
    // The label (canvas 150-750 x 1000-1150): yellow glyph pixels inside it, none well below
    // (its second line runs a little past the bottom: lines are not cut).
    int glyphs = 0, stray = 0;
    for (float y = 1000; y < 1150; y += 2)
        for (float x = 150; x < 750; x += 2) {
            const Pixel q = at(x, y);
            if (q.r > 200 && q.g > 200 && q.b < 100) ++glyphs;
        }
    for (float y = 850; y < 950; y += 2)
        for (float x = 150; x < 750; x += 2) {
            const Pixel q = at(x, y);
            if (q.r > 200 && q.g > 200) ++stray;
        }
    EXPECT_GT(glyphs, 100);
    EXPECT_EQ(stray, 0);
    // Two lines, laid out with the font's own metrics, each with ink in its band.
    const TextLayout lines = label->Layout();
    ASSERT_EQ(lines.lines.size(), 2u);
    for (const TextLine& line : lines.lines) {
        int ink = 0;
        for (float y = 1150 - line.top - lines.lineHeight; y < 1150 - line.top; y += 2)
            for (float x = 150; x < 750; x += 2)
                if (at(x, y).g > 200 && at(x, y).b < 100) ++ink;
        EXPECT_GT(ink, 20) << Utf8::Encode(line.text);
    }
    // The list: rows inside the viewport (canvas 200-700 x 300-800), row 0 at its top, the gap
    // between rows 3 and 4 shows the view's grey; rows below the viewport are cut by the mask.
    EXPECT_EQ(at(400, 750).g, 255);
    EXPECT_NEAR(at(400, 800 - 100 - 10).g, 51, 2);  // the first gap, 20 units under row 0
    const Pixel belowView = at(400, 250);
    EXPECT_EQ(belowView.g, 0);
    EXPECT_NEAR(belowView.b, 204, 2);
    Input::InjectRelease(0);
    ASSERT_TRUE(front->Step(1.0 / 60));
}

// Opaque and translucent rectangles stacked up, drawn as if painted one after the other: what a
// later opaque rectangle covers stays covered, a translucent band partly under one still shows
// beside it, a translucent pane over it blends with it, a small square over the band hides it,
// and a mask keeps its children inside it.
// Guards the drawing's short cuts (what is covered left out, bands cut to what shows, draws
// grouped out of order where nothing overlaps) against changing the picture.
TEST(WidgetDrawing, StackedRectanglesLookAsIfPaintedInOrder) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Runtime rt{Services{}};
    rt.RegisterScene("stack", [&](Runtime& r, Scene&) {
        GameObject* canvas = r.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<CanvasScaler>();
        Box(r, canvas, "Base", {0, 0, 900, 1600}, {0, 0, 1, 1});
        Box(r, canvas, "Hidden", {250, 100, 200, 200}, {1, 0, 0, 1});
        Box(r, canvas, "Band", {0, 400, 900, 200}, {1, 1, 1, 0.5f});
        Box(r, canvas, "Cover", {200, 0, 500, 800}, {0, 1, 0, 1});
        Box(r, canvas, "Dot", {100, 440, 40, 40}, {1, 0, 1, 1});  // too small to cut the band for
        Box(r, canvas, "Pane", {300, 200, 200, 100}, {1, 0, 0, 0.5f});
        GameObject* view = Box(r, canvas, "View", {100, 1000, 700, 200}, {0, 0, 0, 1});
        view->AddComponent<RectMask2D>();
        Box(r, view, "Inside", {50, 50, 200, 100}, {1, 1, 0, 1});
        Box(r, view, "Outside", {0, 300, 200, 200}, {1, 0, 1, 1});
        Box(r, view, "Edge", {300, -100, 200, 200}, {0, 1, 1, 1});
        Box(r, canvas, "Veil", {600, 1100, 300, 400}, {1, 1, 1, 0.5f});
    });
    SdlFrontSettings settings;
    settings.noDisplay = NoDisplay::DrawOffscreen;
    settings.pacing = Pacing::None;
    auto opened = SdlFront::Open(rt, settings);
    ASSERT_TRUE(opened) << opened.error();
    auto front = std::move(opened.value());
    ASSERT_EQ(Screen::width(), 450);
    rt.LoadSceneAsync("stack", LoadSceneMode::Single);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(front->Step(1.0 / 60));
    const FramePixels p = front->ReadPixels();

    struct Probe {
        const char* what;
        float x, y;  // canvas units
        Pixel expected;
    };
    const Probe probes[] = {
        {"the base", 100, 200, {0, 0, 255}},
        {"the cover over the hidden square", 350, 150, {0, 255, 0}},
        {"the band left of the cover", 100, 500, {128, 128, 255}},
        {"the band right of the cover", 800, 500, {128, 128, 255}},
        {"the cover over the band", 450, 500, {0, 255, 0}},
        {"a dot over the band", 120, 460, {255, 0, 255}},
        {"the pane over the cover", 400, 250, {128, 128, 0}},
        {"inside the view", 250, 1100, {255, 255, 0}},
        {"the view", 700, 1050, {0, 0, 0}},
        {"a child wholly outside the view", 200, 1400, {0, 0, 255}},
        {"a child's part inside the view", 500, 1050, {0, 255, 255}},
        {"a child's part outside the view", 500, 950, {0, 0, 255}},
        {"the veil over the view", 700, 1150, {128, 128, 128}},
        {"the veil over the base", 700, 1300, {128, 128, 255}},
    };
    for (const Probe& q : probes) {
        const uint8_t* px = p.At(static_cast<int>(q.x / 2), static_cast<int>(q.y / 2));
        EXPECT_NEAR(px[0], q.expected.r, 2) << q.what;
        EXPECT_NEAR(px[1], q.expected.g, 2) << q.what;
        EXPECT_NEAR(px[2], q.expected.b, 2) << q.what;
    }
}
