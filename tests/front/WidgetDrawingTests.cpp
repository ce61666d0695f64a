// The widgets drawn by the desktop front end offscreen and read back: a panel with a button, a
// Japanese label, a faded square and a scroll list clipped to its viewport, on a canvas scaled
// to a 450 x 800 window. Guards against masks that do not clip, tints and canvas-group alpha
// that never reach the picture, and text drawn off its rectangle or not at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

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

// A point of the 450 x 800 picture, given in canvas units of the 900 x 1600 design.
struct Probe {
    const char* what;
    float x, y;
    Pixel expected;
};

void ExpectPixels(const FramePixels& p, std::initializer_list<Probe> probes, int tolerance) {
    for (const Probe& q : probes) {
        const uint8_t* px = p.At(static_cast<int>(q.x / 2), static_cast<int>(q.y / 2));
        EXPECT_NEAR(px[0], q.expected.r, tolerance) << q.what;
        EXPECT_NEAR(px[1], q.expected.g, tolerance) << q.what;
        EXPECT_NEAR(px[2], q.expected.b, tolerance) << q.what;
    }
}

// The offscreen window, 450 x 800 (half the 900 x 1600 design), with `scene` shown and three
// frames drawn; null, with the failure reported, when it cannot open.
std::unique_ptr<SdlFront> ShowOffscreen(Runtime& rt, const char* scene) {
    SdlFrontSettings settings;
    settings.noDisplay = NoDisplay::DrawOffscreen;
    settings.pacing = Pacing::None;
    auto opened = SdlFront::Open(rt, settings);
    if (!opened) {
        ADD_FAILURE() << opened.error();
        return nullptr;
    }
    auto front = std::move(opened.value());
    EXPECT_EQ(Screen::width(), 450);
    rt.LoadSceneAsync(scene, LoadSceneMode::Single);
    for (int i = 0; i < 3; ++i)
        if (!front->Step(1.0 / 60)) {
            ADD_FAILURE() << "a frame of " << scene << " was not drawn";
            return nullptr;
        }
    return front;
}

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
    const auto front = ShowOffscreen(rt, "widgets");
    ASSERT_TRUE(front);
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
    const auto front = ShowOffscreen(rt, "stack");
    ASSERT_TRUE(front);
    const FramePixels p = front->ReadPixels();

    ExpectPixels(p,
                 {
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
                 },
                 2);
}

// Sliced pictures over a red square: the middle of a panel whose picture is opaque there hides
// the square (and is drawn as one), a hollow frame's middle and a half-transparent tint let it
// show. Guards the drawing's use of a sliced panel's opaque middle to skip what is under it.
TEST(WidgetDrawing, ASlicedPanelHidesWhatIsUnderItsOpaqueMiddleOnly) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("velbrook-sliced-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // 32 x 32, a border of 8: white, the outer 2 pixels transparent (a soft edge), the middle
    // white or, for the frame, transparent.
    auto write = [&](const char* name, bool hollow) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ABGR8888);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool edge = x < 2 || y < 2 || x >= 30 || y >= 30;
                const bool middle = x >= 8 && y >= 8 && x < 24 && y < 24;
                const uint8_t a = edge || (hollow && middle) ? 0 : 255;
                auto* px = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
                px[0] = px[1] = px[2] = 255;
                px[3] = a;
            }
        const std::string path = (dir / name).string();
        EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(surface);
        Sprite sprite;
        sprite.name = name;
        sprite.width = sprite.height = 32;
        sprite.imagePath = path;
        sprite.border = {8, 8, 8, 8};
        return sprite;
    };
    const Sprite panel = write("panel.png", false), frame = write("frame.png", true);
    Runtime rt{Services{}};
    rt.RegisterScene("sliced", [&](Runtime& r, Scene&) {
        GameObject* canvas = r.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<CanvasScaler>();
        Box(r, canvas, "Base", {0, 0, 900, 1600}, {0, 0, 1, 1});
        struct Placed {
            const char* name;
            float x;
            const Sprite* sprite;
            float alpha;
        };
        for (const Placed& at : {Placed{"Panel", 0, &panel, 1}, Placed{"Frame", 300, &frame, 1}, Placed{"Faint", 600, &panel, 0.5f}}) {
            Box(r, canvas, "Red", {at.x + 100, 600, 100, 100}, {1, 0, 0, 1});
            Image* image = Box(r, canvas, at.name, {at.x, 500, 300, 300}, {0, 1, 0, at.alpha})->GetComponent<Image>();
            image->sprite = *at.sprite;
            image->type = Image::Type::Sliced;
        }
    });
    const auto front = ShowOffscreen(rt, "sliced");
    ASSERT_TRUE(front);
    const FramePixels p = front->ReadPixels();
    ExpectPixels(p,
                 {
        {"the panel's middle over the square", 150, 650, {0, 255, 0}},
        {"the panel's middle beside the square", 250, 550, {0, 255, 0}},
        {"the frame's hollow middle over the square", 450, 650, {255, 0, 0}},
        {"the frame's hollow middle beside the square", 550, 550, {0, 0, 255}},
        {"the frame's rim", 305, 650, {0, 255, 0}},
        {"the faint panel over the square", 750, 650, {128, 128, 0}},
        {"the faint panel beside the square", 850, 550, {0, 128, 128}},
                 },
                 3);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Widgets changed after a frame has been drawn, each change checked in the next frame's
// picture: a colour, a label's text and its rectangle, an object switched off and on, a
// canvas group's alpha, a group added above a graphic and destroyed again, a graphic moved
// under a mask, a component destroyed, the sibling order and a canvas switched off.
// Guards the look-ups the drawing keeps from frame to frame (the canvas, groups and masks above
// each graphic, the graphics of each canvas, a label's lines) against showing the old picture.
TEST(WidgetDrawing, WhatChangesAfterAFrameShowsInTheNext) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Runtime rt{Services{}};
    GameObject* ghost = nullptr;  // inactive, so Find does not see it
    rt.RegisterScene("changes", [&](Runtime& r, Scene&) {
        GameObject* canvas = r.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<CanvasScaler>();
        Box(r, canvas, "Base", {0, 0, 900, 1600}, {0, 0, 1, 1});
        Box(r, canvas, "Tile", {0, 0, 200, 200}, {1, 0, 0, 1});
        Box(r, canvas, "Lamp", {300, 0, 200, 200}, {0, 1, 0, 1});
        ghost = Box(r, canvas, "Ghost", {600, 0, 200, 200}, {1, 1, 0, 1});
        ghost->SetActive(false);
        Box(r, canvas, "Glass", {0, 300, 200, 200}, {1, 1, 1, 1})->AddComponent<CanvasGroup>()->alpha = 0.5f;
        GameObject* holder = r.CreateObject("Holder", &canvas->transform());
        holder->AddComponent<RectTransform>()->Stretch();
        Box(r, holder, "Held", {300, 300, 200, 200}, {1, 0, 1, 1});
        Box(r, canvas, "Doomed", {600, 300, 200, 200}, {0, 1, 1, 1});
        GameObject* view = Box(r, canvas, "View", {0, 600, 400, 200}, {0, 0, 0, 1});
        view->AddComponent<RectMask2D>();
        Box(r, canvas, "Wanderer", {0, 900, 600, 200}, {1, 1, 1, 1});
        Box(r, canvas, "Under", {600, 600, 200, 200}, {1, 0, 0, 1});
        Box(r, canvas, "Over", {600, 600, 200, 200}, {0, 1, 0, 1});
        GameObject* l = r.CreateObject("Label", &canvas->transform());
        auto* lr = l->AddComponent<RectTransform>();
        lr->anchorMin = lr->anchorMax = lr->pivot = {0, 0};
        lr->anchoredPosition = {0, 1200};
        lr->sizeDelta = {900, 100};
        auto* label = l->AddComponent<Text>();
        label->text = "あ";
        label->fontSize = 80;
        label->color = {1, 1, 1, 1};
        GameObject* top = r.CreateObject("Top");
        top->AddComponent<Canvas>()->sortingOrder = 1;
        top->AddComponent<RectTransform>();
        top->AddComponent<CanvasScaler>();
        Box(r, top, "Lid", {600, 1400, 200, 200}, {1, 1, 1, 1});
    });
    const auto front = ShowOffscreen(rt, "changes");
    ASSERT_TRUE(front);

    auto object = [&](const char* name) { return rt.Find(name); };
    auto image = [&](const char* name) { return object(name)->GetComponent<Image>(); };
    auto label = [&] { return object("Label")->GetComponent<Text>(); };
    // Whitish pixels of the label's row, right of canvas x 150: none while it says one glyph.
    auto inkRightOfFirstGlyph = [&](const FramePixels& p) {
        int ink = 0;
        for (int y = 600; y < 650; ++y)
            for (int x = 75; x < 450; ++x)
                if (p.At(x, y)[0] > 200 && p.At(x, y)[1] > 200) ++ink;
        return ink;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        float x, y;  // canvas units, where the change shows
        Pixel before, after;
    };
    const Case cases[] = {
        {"a colour set", [&] { image("Tile")->color = {0, 1, 0, 1}; }, 100, 100, {255, 0, 0}, {0, 255, 0}},
        {"an object switched off", [&] { object("Lamp")->SetActive(false); }, 400, 100, {0, 255, 0}, {0, 0, 255}},
        {"an object switched on", [&] { ghost->SetActive(true); }, 700, 100,
         {0, 0, 255}, {255, 255, 0}},
        {"a group's alpha set", [&] { object("Glass")->GetComponent<CanvasGroup>()->alpha = 1; }, 100, 400, {128, 128, 255},
         {255, 255, 255}},
        {"a group added above", [&] { object("Holder")->AddComponent<CanvasGroup>()->alpha = 0; }, 400, 400, {255, 0, 255},
         {0, 0, 255}},
        {"that group destroyed", [&] { rt.Destroy(object("Holder")->GetComponent<CanvasGroup>()); }, 400, 400, {0, 0, 255},
         {255, 0, 255}},
        {"an image destroyed", [&] { rt.Destroy(image("Doomed")); }, 700, 400, {0, 255, 255}, {0, 0, 255}},
        {"a graphic moved under a mask", [&] { object("Wanderer")->transform().SetParent(&object("View")->transform(), false); },
         500, 1000, {255, 255, 255}, {0, 0, 255}},
        {"the sibling order changed", [&] { object("Over")->transform().SetSiblingIndex(0); }, 700, 700, {0, 255, 0},
         {255, 0, 0}},
        {"a canvas switched off", [&] { object("Top")->GetComponent<Canvas>()->enabled = false; }, 700, 1500, {255, 255, 255},
         {0, 0, 255}},
    };
    for (const Case& c : cases) {
        auto at = [&](const FramePixels& p) {
            const uint8_t* px = p.At(static_cast<int>(c.x / 2), static_cast<int>(c.y / 2));
            return Pixel{px[0], px[1], px[2]};
        };
        const Pixel before = at(front->ReadPixels());
        EXPECT_NEAR(before.r, c.before.r, 2) << c.what << ", before";
        EXPECT_NEAR(before.g, c.before.g, 2) << c.what << ", before";
        EXPECT_NEAR(before.b, c.before.b, 2) << c.what << ", before";
        c.change();
        ASSERT_TRUE(front->Step(1.0 / 60));
        const Pixel after = at(front->ReadPixels());
        EXPECT_NEAR(after.r, c.after.r, 2) << c.what;
        EXPECT_NEAR(after.g, c.after.g, 2) << c.what;
        EXPECT_NEAR(after.b, c.after.b, 2) << c.what;
    }
    // A label's text and then its rectangle: the lines follow both.
    EXPECT_EQ(inkRightOfFirstGlyph(front->ReadPixels()), 0);
    label()->text = "あいうえお";
    ASSERT_TRUE(front->Step(1.0 / 60));
    EXPECT_GT(inkRightOfFirstGlyph(front->ReadPixels()), 100) << "the text set";
    label()->rectTransform()->sizeDelta = {100, 100};  // one glyph a line: the rest wraps below
    ASSERT_TRUE(front->Step(1.0 / 60));
    EXPECT_EQ(inkRightOfFirstGlyph(front->ReadPixels()), 0) << "the rectangle narrowed";
}
