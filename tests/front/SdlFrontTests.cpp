// The desktop front end drawing real frames of the game scene offscreen (SDL's offscreen video
// driver, GL through EGL) and read back: what a player would see where the engine says things
// are, and the window's input and background events reaching the engine. Guards against a
// picture that is black, mirrored, off by the letterbox, missing its meshes, sprites or text, and
// against input landing with y flipped or the pause never sent.
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (its interface header is not installed with the compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "program/App.h"
#include "engine/core/Runtime.h"
#include "engine/front/sdl/FontFile.h"
#include "engine/front/sdl/SdlFront.h"
#include "engine/render/Camera.h"
#include "engine/front/sdl/WorldGeometry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Planet.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Canvas.h"
#include "field/ItemSprite.h"
#include "field/PlayerControl.h"
#include "game/GameManager.h"
#include "engine/ui/InputField.h"
#include "ui/NameInput.h"
#include "records/RecordJson.h"

using namespace Velbrook;

namespace {

constexpr double kFrame = 1.0 / 60.0;
const char* const kName = "ミナト";

std::string TempProfile() {
    static int n = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("velbrook-front-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::remove_all(dir);
    return dir.string();
}

// The game scene in a window of `width` x `height` points at local noon (the light of the day
// depends on the device clock's hour), with a player name stored so that the label has text.
struct Game {
    std::unique_ptr<Cli::App> app;
    std::unique_ptr<Engine::SdlFront> front;

    // `name`: the stored player name; empty, the game opens its name window.
    Game(int width, int height, const std::string& name = kName, Engine::Control control = Engine::Control::Player) {
        // The test must run without a display; a developer's own setting wins.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Cli::Options options;
        options.dataDir = TempProfile();
        options.scene = "game_01";
        {
            std::filesystem::create_directories(options.dataDir);
            auto prefs = Engine::OpenSqlitePreferences(options.dataDir);
            EXPECT_TRUE(prefs) << (prefs ? "" : prefs.error());
            if (prefs && !name.empty()) (void)(*prefs)->SetString(GameManager::kPlayerNameKey, name);
            if (prefs) (void)(*prefs)->SetInt("TUTORIAL_KEY", 1);  // past the first-start slides
        }
        auto created = Cli::App::Create(options, /*scriptedClock=*/true);
        EXPECT_TRUE(created) << (created ? "" : created.error());
        if (!created) return;
        app = std::move(created.value());
        auto noon = Engine::ParseLocal(Engine::FormatLocal(std::chrono::system_clock::now()).substr(0, 10) + "T12:00:00");
        EXPECT_TRUE(noon);
        if (noon) app->clock()->Set(*noon);
        Engine::SdlFrontSettings settings;
        settings.width = width;
        settings.height = height;
        settings.pacing = Engine::Pacing::None;
        settings.control = control;
        auto opened = Engine::SdlFront::Open(app->runtime(), settings);
        EXPECT_TRUE(opened) << "the offscreen window did not open (SDL_VIDEODRIVER="
                            << (std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "")
                            << "): " << (opened ? "" : opened.error());
        if (opened) front = std::move(opened.value());
    }
    ~Game() {
        front.reset();
        app.reset();
    }
    bool ok() const { return app && front; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(front->Step(kFrame));
    }
    // A turn of the mouse wheel at window point (x, y), y down; `turns` > 0 away from the user.
    void Wheel(int x, int y, float turns) const {
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.windowID = SDL_GetWindowID(front->window());
        wheel.wheel.y = static_cast<Sint32>(turns);
        wheel.wheel.preciseY = turns;
        wheel.wheel.mouseX = x;
        wheel.wheel.mouseY = y;
        SDL_PushEvent(&wheel);
    }
};

struct Rgb {
    float r, g, b;
};
Rgb PixelAt(const Engine::FramePixels& p, float x, float y) {
    int ix = std::clamp(static_cast<int>(x), 0, p.width - 1), iy = std::clamp(static_cast<int>(y), 0, p.height - 1);
    const uint8_t* c = p.At(ix, iy);
    return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f};
}
// Hue and saturation without brightness: lighting scales a flat colour, it does not turn it.
Rgb Chroma(Rgb c) {
    float m = std::max({c.r, c.g, c.b, 1e-3f});
    return {c.r / m, c.g / m, c.b / m};
}
bool SameChroma(Rgb a, Rgb b, float tolerance) {
    Rgb x = Chroma(a), y = Chroma(b);
    return std::fabs(x.r - y.r) < tolerance && std::fabs(x.g - y.g) < tolerance && std::fabs(x.b - y.b) < tolerance;
}
std::string Show(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// A point of a picture inside an opaque patch of one colour, side `side` texels: wide enough to
// read back the same colour on screen whichever mipmap level draws it. Bright colours only, where
// the chroma is well defined.
struct Patch {
    bool found = false;
    float u = 0, v = 0;  // 0..1, v = 0 at the picture's top row
    Rgb colour;
};
Patch FlatPatch(const std::string& path, int side) {
    Patch best;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* img = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!img) return best;
    auto at = [&](int x, int y) { return static_cast<const uint8_t*>(img->pixels) + y * img->pitch + x * 4; };
    float bestDistance = 1e9f;
    for (int y = 0; y + side <= img->h; ++y)
        for (int x = 0; x + side <= img->w; ++x) {
            const uint8_t* c = at(x + side / 2, y + side / 2);
            if (c[3] != 255 || std::max({c[0], c[1], c[2]}) < 90) continue;
            const float d = std::hypot(x + side / 2.0f - img->w / 2.0f, y + side / 2.0f - img->h / 2.0f);
            if (d >= bestDistance) continue;
            bool flat = true;
            for (int j = 0; j < side && flat; ++j)
                for (int i = 0; i < side && flat; ++i) {
                    const uint8_t* q = at(x + i, y + j);
                    flat = q[3] == 255 && std::abs(q[0] - c[0]) < 10 && std::abs(q[1] - c[1]) < 10 && std::abs(q[2] - c[2]) < 10;
                }
            if (!flat) continue;
            bestDistance = d;
            best = {true, (x + side / 2.0f + 0.5f) / img->w, (y + side / 2.0f + 0.5f) / img->h,
                    {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f}};
        }
    SDL_FreeSurface(img);
    return best;
}

TEST(SdlFront, AWideWindowShowsTheGameBetweenBlackBarsWithItsThingsWhereTheEngineSaysTheyAre) {
    Game game(1000, 800);
    ASSERT_TRUE(game.ok());
    game.Frames(20);
    Engine::Runtime& rt = game.app->runtime();
    ASSERT_EQ(Engine::Screen::width(), 1000);
    ASSERT_EQ(Engine::Screen::height(), 800);
    Engine::Camera* cam = Engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    const Engine::FramePixels pixels = game.front->ReadPixels();
    ASSERT_EQ(pixels.width, 1000);
    ASSERT_EQ(pixels.height, 800);

    // The design is 9:16, so a 5:4 window has bars left and right of a 450-pixel-wide picture.
    const Engine::Rect view = cam->pixelRect();
    EXPECT_NEAR(view.width, 450, 1);
    for (float y : {2.0f, 400.0f, 797.0f})
        for (float x : {2.0f, view.x - 3, view.xMax() + 3, 997.0f}) {
            Rgb c = PixelAt(pixels, x, y);
            EXPECT_TRUE(c.r == 0 && c.g == 0 && c.b == 0) << "the bar at " << x << ", " << y << " is " << Show(c);
        }

    // Where a world point is drawn: on the round world the planet wraps the field onto.
    const Engine::WorldBend bend = Engine::WorldBend::For(*cam, rt.FindObjectOfType<Engine::Planet>());
    ASSERT_GT(bend.inverseRadius, 0) << "game_01 draws a round world";
    auto drawnAt = [&](Engine::Vector3 world) { return cam->WorldToScreenPoint(bend.Apply(world)); };

    // The ground in the middle of the view, between the camp's buildings, is green.
    const Engine::Vector3 middle = drawnAt({0, 0, 0.5f});
    ASSERT_TRUE(view.Contains({middle.x, middle.y}));
    const Rgb ground = PixelAt(pixels, middle.x, middle.y);
    EXPECT_GT(ground.g, ground.r + 0.1f) << Show(ground);
    EXPECT_GT(ground.g, ground.b + 0.1f) << Show(ground);

    // A camp building: the highest point of its shown look, in the colour of the part there
    // (taken a little inside the part, towards its middle, so the pixel is not on its edge).
    Engine::GameObject* chest = rt.Find("Chest");
    ASSERT_NE(chest, nullptr);
    Engine::MeshRenderer* block = nullptr;
    Engine::Vector3 roof;
    for (Engine::MeshRenderer* r : rt.FindObjectsOfType<Engine::MeshRenderer>()) {
        if (!r->enabled || !r->gameObject()->activeInHierarchy() || !r->transform().IsChildOf(&chest->transform()))
            continue;
        for (const Engine::Vector3& v : r->mesh->vertices) {
            const Engine::Vector3 p = r->transform().TransformPoint(v);
            if (!block || p.y > roof.y) {
                block = r;
                roof = p;
            }
        }
    }
    ASSERT_NE(block, nullptr) << "no look of the chest is shown";
    Engine::Vector3 centre{};
    for (const Engine::Vector3& v : block->mesh->vertices) centre = centre + block->transform().TransformPoint(v);
    centre = centre * (1.0f / static_cast<float>(block->mesh->vertices.size()));
    roof = roof + (centre - roof) * 0.15f;
    const Engine::Vector3 at = drawnAt(roof);
    ASSERT_TRUE(view.Contains({at.x, at.y}));
    const Rgb seen = PixelAt(pixels, at.x, at.y);
    const Rgb expected{block->color.r, block->color.g, block->color.b};
    EXPECT_TRUE(SameChroma(seen, expected, 0.08f)) << "the chest's top (" << block->gameObject()->name << ") is " << Show(seen) << ", its colour " << Show(expected);
    EXPECT_FALSE(SameChroma(seen, ground, 0.08f)) << "the chest's roof looks like the ground: " << Show(seen);

    // An item in view: its picture on the sprite quad, seen where the picture has a patch of one
    // colour (its type's flat colour would not match: no picture is drawn in it).
    // Items under the HUD's panels and buttons are hidden by them, not drawn wrong: skip those.
    auto underHud = [&](float x, float y) {
        for (Engine::Graphic* g : rt.FindObjectsOfType<Engine::Graphic>()) {
            if (!g->gameObject()->activeInHierarchy() || !g->canvas()) continue;
            if (g->canvas()->gameObject()->name == "HUD") continue;  // the gesture panel, over everything
            if (g->rectTransform() && g->rectTransform()->ScreenRect().Contains({x, y})) return true;
        }
        return false;
    };
    int itemsChecked = 0, itemsShown = 0;
    std::string misses;
    for (Engine::SpriteRenderer* s : rt.FindObjectsOfType<Engine::SpriteRenderer>()) {
        if (!s->enabled || !s->sprite || s->sprite->imagePath.empty()) continue;
        const Engine::Vector3 p = drawnAt(s->transform().position());
        if (p.x < view.x + 20 || p.x > view.xMax() - 20 || p.y < view.y + 20 || p.y > view.yMax() - 20) continue;
        if (underHud(p.x, p.y)) continue;
        const Patch patch = FlatPatch(s->sprite->imagePath, 16);
        if (!patch.found) continue;
        const float sx = static_cast<float>(s->sprite->width) / s->pixelsPerUnit;
        const float sy = static_cast<float>(s->sprite->height) / s->pixelsPerUnit;
        const Engine::Vector3 on = drawnAt(
            s->transform().TransformPoint({(patch.u - 0.5f) * sx, (0.5f - patch.v) * sy, 0}));
        const Rgb c = PixelAt(pixels, on.x, on.y);
        // The character or a building may stand in front of one of them: most must show it.
        if (SameChroma(c, patch.colour, 0.1f)) ++itemsShown;
        else misses += "; " + s->sprite->name + " is " + Show(c) + ", its picture there " + Show(patch.colour);
        if (++itemsChecked == 6) break;
    }
    EXPECT_GE(itemsChecked, 3) << "too few items in view";
    EXPECT_GE(itemsShown * 3, itemsChecked * 2) << itemsShown << " of " << itemsChecked << " items show their picture" << misses;

    // The name label over the character: glyphs in the label's colour on the field.
    Engine::GameObject* label = rt.Find("PlayerName");
    ASSERT_NE(label, nullptr);
    auto* text = label->GetComponent<Engine::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, kName);
    // The glyphs are what changes when the label's text is taken away (the character's own
    // white top may lie under the label, so white alone proves nothing).
    const Engine::Rect r = label->GetComponent<Engine::RectTransform>()->ScreenRect();
    text->text.clear();
    const Engine::FramePixels bare = game.front->ReadPixels();
    int glyph = 0, changed = 0, inside = 0;
    std::set<uint32_t> colours;
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(pixels.height, static_cast<int>(r.yMax())); ++y)
        for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(pixels.width, static_cast<int>(r.xMax())); ++x) {
            const uint8_t* c = pixels.At(x, y);
            const uint8_t* b = bare.At(x, y);
            ++inside;
            colours.insert(c[0] << 16 | c[1] << 8 | c[2]);
            if (c[0] != b[0] || c[1] != b[1] || c[2] != b[2]) {
                ++changed;
                if (c[0] > 240 && c[1] > 240 && c[2] > 240) ++glyph;  // the label is white
            }
        }
    EXPECT_GT(colours.size(), 2u) << "the label's rectangle is one flat colour";
    EXPECT_GT(glyph, 30) << "no white glyph pixels where the label is";
    EXPECT_LT(changed, inside / 2) << "the label is a filled block, not text";
}

// The bars follow a resize in the very next frame, without a new scene: a portrait window
// widened to 5:4 shows black bars left and right of a picture of the designed shape, the HUD's
// canvas inside the picture, and the ground where the field's centre is; narrowed back, the bars
// are gone. Guards against a letterbox fitted once per scene, which stretches the picture.
// NOTE: SDL's offscreen surface keeps the size it was made with, so the window starts at the
// largest size of the cases and is resized within it.
TEST(SdlFront, TheLetterboxFollowsAResizeInTheNextFrame) {
    Game game(1000, 1000);
    ASSERT_TRUE(game.ok());
    game.Frames(5);
    struct Case {
        int width, height;
        float pictureWidth, pictureHeight;  // pixels
    } cases[] = {{1000, 800, 450, 800}, {500, 1000, 500, 888.9f}, {450, 800, 450, 800}, {900, 600, 337.5f, 600}};
    for (const Case& c : cases) {
        SDL_SetWindowSize(game.front->window(), c.width, c.height);
        game.Frames(1);
        const Engine::FramePixels pixels = game.front->ReadPixels();
        ASSERT_EQ(pixels.width, c.width);
        ASSERT_EQ(pixels.height, c.height);
        Engine::Camera* cam = Engine::Camera::main();
        ASSERT_NE(cam, nullptr);
        const Engine::Rect view = cam->pixelRect();
        EXPECT_NEAR(view.width, c.pictureWidth, 1) << c.width << " x " << c.height;
        EXPECT_NEAR(view.height, c.pictureHeight, 1) << c.width << " x " << c.height;
        EXPECT_NEAR(view.x, (c.width - c.pictureWidth) / 2, 1);
        EXPECT_NEAR(view.y, (c.height - c.pictureHeight) / 2, 1);
        // Outside the picture: black, on each side that has a bar.
        const float midX = view.x + view.width / 2, midY = view.y + view.height / 2;
        std::vector<std::pair<float, float>> bars;
        if (view.x >= 3) bars.insert(bars.end(), {{1, midY}, {view.x - 2, midY}, {c.width - 2.0f, midY}});
        if (view.y >= 3) bars.insert(bars.end(), {{midX, 1}, {midX, view.y - 2}, {midX, c.height - 2.0f}});
        for (auto [x, y] : bars) {
            const Rgb px = PixelAt(pixels, x, y);
            EXPECT_TRUE(px.r == 0 && px.g == 0 && px.b == 0) << "the bar at " << x << ", " << y << " of " << c.width << " x "
                                                             << c.height << " is " << Show(px);
        }
        // Inside: the field's green ground at the camp's centre, and the HUD's canvas on the picture.
        const Engine::Vector3 middle = cam->WorldToScreenPoint({0, 0, 0.5f});
        ASSERT_TRUE(view.Contains({middle.x, middle.y}));
        const Rgb ground = PixelAt(pixels, middle.x, middle.y);
        EXPECT_GT(ground.g, ground.r + 0.1f) << c.width << " x " << c.height << ": " << Show(ground);
        Engine::GameObject* hud = game.app->runtime().Find("GameHUD");
        ASSERT_NE(hud, nullptr);
        const Engine::Rect canvas = hud->GetComponent<Engine::RectTransform>()->ScreenRect();
        EXPECT_NEAR(canvas.x, view.x, 1);
        EXPECT_NEAR(canvas.width, view.width, 1);
        EXPECT_NEAR(canvas.height, view.height, 1);
    }
}

// SDL's offscreen driver has no high-density windows (its drawable is always the window's size),
// so the densities of real displays are taken here on the conversion itself: a window of 450 x 800
// points at 100 %, 150 % and 200 %, and one whose drawable is cut to a whole number of pixels.
TEST(SdlFront, WindowPointsMeetDrawablePixelsAtEveryDensity) {
    struct Case {
        const char* display;
        Engine::WindowScale scale;
        float pointX, pointY;      // a window point, y down
        Engine::Vector2 pixel;     // where it lands on the screen, y up
        float pixelsPerPoint;
    };
    const Case cases[] = {
        {"100 %", {450, 800, 450, 800}, 100, 200, {100, 600}, 1},
        {"150 %", {450, 800, 675, 1200}, 100, 200, {150, 900}, 1.5f},
        {"200 %", {450, 800, 900, 1600}, 100, 200, {200, 1200}, 2},
        {"200 %, the top left corner", {450, 800, 900, 1600}, 0, 0, {0, 1600}, 2},
        {"200 %, the bottom right corner", {450, 800, 900, 1600}, 450, 800, {900, 0}, 2},
        {"125 % of an odd window", {451, 801, 564, 1001}, 451, 0, {564, 1001}, 564.0f / 451},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        const Engine::Vector2 at = c.scale.ToPixels(c.pointX, c.pointY);
        EXPECT_NEAR(at.x, c.pixel.x, 1e-3f);
        EXPECT_NEAR(at.y, c.pixel.y, 1e-3f);
        EXPECT_NEAR(c.scale.PixelsPerPoint(), c.pixelsPerPoint, 1e-5f);
        // Back: the input method is told of a rectangle of pixels in points. A 40 x 20 point field
        // whose top left corner is the point must come back as it was.
        const float ppp = c.pixelsPerPoint;
        const SDL_Rect field = c.scale.ToPoints({at.x, at.y - 20 * ppp, 40 * ppp, 20 * ppp});
        EXPECT_NEAR(field.x, c.pointX, 1);
        EXPECT_NEAR(field.y, c.pointY, 1);
        EXPECT_NEAR(field.w, 40, 1);
        EXPECT_NEAR(field.h, 20, 1);
    }
}

TEST(SdlFront, WindowEventsReachTheEngineAsTouchesAndPauses) {
    Game game(450, 800);
    ASSERT_TRUE(game.ok());
    game.Frames(3);
    Engine::Runtime& rt = game.app->runtime();
    const Uint32 window = SDL_GetWindowID(game.front->window());
    int ww = 0, wh = 0;
    SDL_GetWindowSize(game.front->window(), &ww, &wh);
    const float sx = static_cast<float>(Engine::Screen::width()) / static_cast<float>(ww);
    const float sy = static_cast<float>(Engine::Screen::height()) / static_cast<float>(wh);

    auto mouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = window;
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = window;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    };

    // The left button is finger 0, at screen pixels with y up (SDL's points have y down).
    mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    game.Frames(1);
    ASSERT_EQ(Engine::Input::touchCount(), 1);
    Engine::Touch t = Engine::Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, Engine::TouchPhase::Began);
    EXPECT_FLOAT_EQ(t.position.x, 100 * sx);
    EXPECT_FLOAT_EQ(t.position.y, Engine::Screen::height() - 200 * sy);

    mouse(SDL_MOUSEMOTION, 150, 260);
    game.Frames(1);
    ASSERT_EQ(Engine::Input::touchCount(), 1);
    t = Engine::Input::GetTouch(0);
    EXPECT_EQ(t.phase, Engine::TouchPhase::Moved);
    EXPECT_FLOAT_EQ(t.position.x, 150 * sx);
    EXPECT_FLOAT_EQ(t.position.y, Engine::Screen::height() - 260 * sy);

    mouse(SDL_MOUSEBUTTONUP, 150, 260);
    game.Frames(1);
    ASSERT_EQ(Engine::Input::touchCount(), 1);
    EXPECT_EQ(Engine::Input::GetTouch(0).phase, Engine::TouchPhase::Ended);
    game.Frames(1);
    EXPECT_EQ(Engine::Input::touchCount(), 0);

    // A motion with the button up presses nothing.
    mouse(SDL_MOUSEMOTION, 50, 50);
    game.Frames(1);
    EXPECT_EQ(Engine::Input::touchCount(), 0);

    // The wheel zooms: a scroll the game reads as a pinch, pressing no finger, so the camera
    // moves forward along its view.
    Engine::Camera* cam = Engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    game.Frames(360);  // the drag above has run out (the game eases a push over 5 s)
    const Engine::Vector3 camBefore = cam->transform().position();
    game.Wheel(225, 600, 1);
    game.Frames(1);
    EXPECT_EQ(Engine::Input::touchCount(), 0);
    game.Frames(30);
    EXPECT_GT(Engine::Vector3::Dot(cam->transform().position() - camBefore, cam->transform().forward()), 0.01f);

    // Focus loss is the phone going to the background; regaining focus brings it back.
    auto windowEvent = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window;
        e.window.event = what;
        SDL_PushEvent(&e);
    };
    // The game's music plays looping on the mixer all along, and pauses with the game.
    const Engine::SoundPlayer* sound = game.front->soundPlayer();
    ASSERT_TRUE(sound && sound->open()) << "SDL_AUDIODRIVER=dummy gives a mixer";
    auto music = [sound] {
        for (const auto& v : sound->ClipVoices())
            if (v.clip == "bgm_field") return std::optional(v);
        return std::optional<Engine::SoundPlayer::ClipVoice>();
    };
    ASSERT_TRUE(music()) << "the music plays from the game scene's start";
    EXPECT_TRUE(music()->looping && music()->playing);
    EXPECT_FALSE(music()->paused);
    EXPECT_FALSE(rt.IsPaused());
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    game.Frames(1);
    EXPECT_TRUE(rt.IsPaused());
    ASSERT_TRUE(music());
    EXPECT_TRUE(music()->paused);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    game.Frames(1);
    EXPECT_FALSE(rt.IsPaused());
    ASSERT_TRUE(music());
    EXPECT_FALSE(music()->paused);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    game.Frames(1);
    EXPECT_TRUE(rt.IsPaused());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    game.Frames(1);
    EXPECT_FALSE(rt.IsPaused());

    // Closing the window ends the frames.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(game.front->Step(kFrame));
    EXPECT_TRUE(game.front->closed());
}

// A window a script plays: what the person at the display does must not reach the game, or a
// script would play differently on every desktop (a stray click taking items, a focus change
// pausing the frames the script counts on); closing the window still ends it.
TEST(SdlFront, AScriptedWindowTakesNoInputAndItsFocusPausesNothing) {
    Game game(450, 800, kName, Engine::Control::Script);
    ASSERT_TRUE(game.ok());
    game.Frames(3);
    Engine::Runtime& rt = game.app->runtime();
    const Uint32 window = SDL_GetWindowID(game.front->window());
    Engine::Camera* cam = Engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    const Engine::Vector3 camBefore = cam->transform().position();

    struct Case {
        const char* what;
        SDL_Event event;
    };
    auto event = [&](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        return e;
    };
    SDL_Event press = event(SDL_MOUSEBUTTONDOWN);
    press.button.windowID = window;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 100;
    press.button.y = 200;
    SDL_Event finger = event(SDL_FINGERDOWN);
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.5f;
    SDL_Event key = event(SDL_KEYDOWN);
    key.key.keysym.sym = SDLK_BACKSPACE;
    SDL_Event focus = event(SDL_WINDOWEVENT);
    focus.window.windowID = window;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_Event minimised = focus;
    minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
    const Case cases[] = {{"a mouse press", press}, {"a finger", finger}, {"a key", key},
                          {"a focus loss", focus}, {"minimising", minimised}};
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        SDL_PushEvent(&c.event);
        game.Frames(1);
        EXPECT_EQ(Engine::Input::touchCount(), 0);
        EXPECT_FALSE(rt.IsPaused());
    }
    game.Wheel(225, 600, 3);
    game.Frames(30);
    EXPECT_EQ(Engine::Input::touchCount(), 0);
    EXPECT_LT(Engine::Vector3::Distance(cam->transform().position(), camBefore), 1e-3f) << "the wheel zoomed";

    SDL_Event quit = event(SDL_QUIT);
    SDL_PushEvent(&quit);
    EXPECT_FALSE(game.front->PacedStep(kFrame));
}

// The name window typed into through SDL's text events as a desktop input method sends them:
// text input opens with the field's focus and closes with it, the composition shows in the field
// (a long one whole, through SDL's extended event), the input method is told where the
// composition is (under it, not at the field's edge: the text is centred), and the name decided
// is the one stored.
TEST(SdlFront, TypingANameWithAnInputMethodShowsTheCompositionAndStoresTheName) {
    Game game(450, 800, "");
    ASSERT_TRUE(game.ok());
    game.Frames(60);  // the name window's opening animation
    Engine::Runtime& rt = game.app->runtime();
    auto* names = rt.FindObjectOfType<NameInput>();
    ASSERT_TRUE(names && names->windowObj->activeInHierarchy()) << "no name window without a stored name";
    Engine::InputField* field = names->inputField.Get();
    ASSERT_TRUE(field && field->textComponent);
    const Engine::Text& label = *field->textComponent;
    const Uint32 window = SDL_GetWindowID(game.front->window());
    int ww = 0, wh = 0;
    SDL_GetWindowSize(game.front->window(), &ww, &wh);
    const float sx = static_cast<float>(Engine::Screen::width()) / static_cast<float>(ww);
    const float sy = static_cast<float>(Engine::Screen::height()) / static_cast<float>(wh);
    // A screen rectangle (pixels, y up) in window points (y down).
    auto toWindow = [&](Engine::Rect r) {
        return Engine::Rect{r.x / sx, (static_cast<float>(Engine::Screen::height()) - r.yMax()) / sy, r.width / sx, r.height / sy};
    };
    auto click = [&](Engine::Rect screen) {
        const Engine::Rect at = toWindow(screen);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = window;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(at.center().x);
            e.button.y = static_cast<int>(at.center().y);
            SDL_PushEvent(&e);
            game.Frames(2);
        }
    };
    auto editing = [&](const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        e.edit.windowID = window;
        SDL_utf8strlcpy(e.edit.text, text, sizeof e.edit.text);
        e.edit.length = static_cast<Sint32>(SDL_utf8strlen(text));
        SDL_PushEvent(&e);
    };
    auto typed = [&](const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = window;
        SDL_utf8strlcpy(e.text.text, text, sizeof e.text.text);
        SDL_PushEvent(&e);
    };
    auto key = [&](SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = window;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    };

    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_FALSE(game.front->textInputRect());
    click(field->gameObject()->GetComponent<Engine::RectTransform>()->ScreenRect());
    ASSERT_TRUE(field->isFocused());
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, SDL_FALSE))
        << "without it SDL cuts a composition of over 31 bytes into pieces";

    typed("ミナト");
    editing("ら");
    game.Frames(2);
    EXPECT_EQ(field->text, "ミナト");
    EXPECT_EQ(label.text, "ミナトら");
    // The candidates go under the composition: it is the last quarter of the centred text, so
    // its rectangle starts right of the text's middle and within the field's height.
    const Engine::Rect labelAt = toWindow(label.rectTransform()->ScreenRect());
    ASSERT_TRUE(game.front->textInputRect());
    const SDL_Rect ime = *game.front->textInputRect();
    EXPECT_GT(static_cast<float>(ime.x), labelAt.center().x) << "the input method is pointed at the field's edge";
    EXPECT_LT(static_cast<float>(ime.x + ime.w), labelAt.xMax());
    EXPECT_GT(ime.w, 0);
    EXPECT_GE(static_cast<float>(ime.y), labelAt.y - 1);
    EXPECT_LE(static_cast<float>(ime.y + ime.h), labelAt.yMax() + 1);

    // Twelve kana are 36 bytes: SDL hands them over in its extended event.
    const char* const longText = "みらいのともだちのなまえ";
    SDL_Event ext{};
    ext.type = SDL_TEXTEDITING_EXT;
    ext.editExt.windowID = window;
    ext.editExt.text = SDL_strdup(longText);
    ext.editExt.length = static_cast<Sint32>(SDL_utf8strlen(longText));
    SDL_PushEvent(&ext);
    game.Frames(2);
    EXPECT_EQ(label.text, std::string("ミナト") + longText);

    // The input method commits; a Backspace and the next composition's first letter in one frame.
    typed("ら");
    editing("");
    game.Frames(1);
    key(SDLK_BACKSPACE);
    editing("k");
    game.Frames(1);
    EXPECT_EQ(field->text, "ミナト");
    EXPECT_EQ(label.text, "ミナトk");
    editing("");
    typed("ra");
    game.Frames(1);

    // A press elsewhere ends the editing and closes text input.
    click(names->decideButton->gameObject()->GetComponent<Engine::RectTransform>()->ScreenRect());
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_FALSE(game.front->textInputRect());
    game.Frames(60);
    EXPECT_FALSE(names->windowObj->activeInHierarchy());
    auto prefs = Engine::OpenSqlitePreferencesReadOnly(rt.dataDir());
    ASSERT_TRUE(prefs) << prefs.error();
    EXPECT_EQ((*prefs)->GetString(GameManager::kPlayerNameKey, ""), "ミナトra");
}

// Guards against the wheel's zoom tapping: when the wheel was played as two pretend fingers,
// their release clicked what lay under them and took the items within reach of the cursor.
TEST(SdlFront, WheelTurnsOverAnItemZoomTheCameraAndTakeNothing) {
    Game game(450, 800);
    ASSERT_TRUE(game.ok());
    game.Frames(20);
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->playerData, nullptr);
    // The character stands still, so that only the wheel could take an item.
    for (PlayerControl* c : game.app->runtime().FindObjectsOfType<PlayerControl>()) c->enabled = false;
    Engine::Camera* cam = Engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(game.front->window(), &ww, &wh);
    const float sx = static_cast<float>(ww) / static_cast<float>(Engine::Screen::width());
    const float sy = static_cast<float>(wh) / static_cast<float>(Engine::Screen::height());
    const Engine::Rect view = cam->pixelRect();

    // The shown items well inside the picture, at window points (y down).
    struct Target {
        Engine::Handle<ItemSprite> item;
        Engine::Vector3 position;
        int x, y;
    };
    std::vector<Target> targets;
    for (const auto& item : gm->ItemList) {
        if (!item || !item->IsEnable()) continue;
        const Engine::Vector3 p = cam->WorldToScreenPoint(item->transform().position());
        if (p.x < view.x + 80 || p.x > view.xMax() - 80 || p.y < view.y + 80 || p.y > view.yMax() - 80) continue;
        targets.push_back({item, item->transform().position(), static_cast<int>(p.x * sx),
                           static_cast<int>((static_cast<float>(Engine::Screen::height()) - p.y) * sy)});
        if (targets.size() == 3) break;
    }
    ASSERT_FALSE(targets.empty()) << "no item in view";
    const std::string record = ToCanonicalJson(*gm->playerData);
    const Engine::Vector3 camBefore = cam->transform().position();

    // Over each item and either side of it, where a pinch's fingers would go down.
    for (const Target& t : targets)
        for (int dx : {0, -60, 60}) {
            game.Wheel(t.x + dx, t.y, 1);
            game.Frames(1);
            EXPECT_EQ(Engine::Input::touchCount(), 0) << "the wheel pressed a finger";
        }
    game.Frames(10);

    for (const Target& t : targets) {
        ASSERT_TRUE(t.item) << "an item under the wheel was destroyed (taken once)";
        EXPECT_TRUE(t.item->IsEnable()) << t.item->gameObject()->name << " was taken by the wheel";
        EXPECT_FALSE(t.item->IsDelay) << t.item->gameObject()->name << " waits to come back: it was taken";
        EXPECT_EQ(Engine::Vector3::Distance(t.item->transform().position(), t.position), 0.0f);
    }
    EXPECT_EQ(ToCanonicalJson(*gm->playerData), record) << "the record changed under the wheel";
    // A zoom, not a pan: the camera moved forward along its view and not across it.
    const Engine::Vector3 moved = cam->transform().position() - camBefore;
    const Engine::Vector3 forward = cam->transform().forward();
    EXPECT_GT(Engine::Vector3::Dot(moved, forward), 0.05f);
    EXPECT_LT(Engine::Vector3::Cross(moved, forward).magnitude(), 0.01f * std::max(moved.magnitude(), 1.0f));
}

// The memory this process holds, in bytes: its resident pages; under AddressSanitizer, whose
// quarantine keeps freed blocks resident for a while, the heap blocks still allocated.
long HeldBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
#endif
}

// Guards against memory growing with every frame drawn offscreen (how pictures, tests and
// benchmarks are made): the GL work of frames that were never flushed piled up, about 0.4 MB a
// frame, a gigabyte after a few thousand.
TEST(SdlFront, FramesDrawnOffscreenKeepTheMemoryFlat) {
    Game game(900, 1600);
    ASSERT_TRUE(game.ok());
    constexpr int kFrames = 600;
    game.Frames(kFrames / 2);
    const long half = HeldBytes();
    ASSERT_GT(half, 0) << "no size of the memory held";
    game.Frames(kFrames / 2);
    const long end = HeldBytes();
    // Caches (meshes, textures, text) have filled by the half; 16 MB leaves room for the
    // allocator's own moods, and is half of what 300 leaking frames take (a sixth of it
    // without the sanitizer).
    EXPECT_LT(end - half, 16l << 20) << "held " << (half >> 20) << " MB at frame " << kFrames / 2 << ", "
                                     << (end >> 20) << " MB at frame " << kFrames;
}

// Guards against text that silently vanishes (or turns into boxes) on a system whose fonts lie
// elsewhere: the font was a constant path. A font in the content wins; else fontconfig's
// Japanese family, at the face that is that family inside the collection.
TEST(GameFont, TheContentsFontWinsElseFontconfigGivesTheJapaneseFace) {
    const std::filesystem::path content = TempProfile();
    std::filesystem::create_directories(content / "Fonts");
    for (const char* name : {"b.ttf", "a.otf", "0-notes.txt"}) std::ofstream(content / "Fonts" / name) << "x";
    auto shipped = Engine::FindGameFont(content.string());
    ASSERT_TRUE(shipped);
    EXPECT_EQ(shipped->path, (content / "Fonts" / "a.otf").string());
    EXPECT_EQ(shipped->face, 0);

    std::filesystem::remove_all(content / "Fonts");
    auto system = Engine::FindGameFont(content.string());
    ASSERT_TRUE(system) << "no font with Japanese on this machine (the set-up installs fonts-noto-cjk)";
    ASSERT_TRUE(std::filesystem::exists(system->path)) << system->path;
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    TTF_Font* font = TTF_OpenFontIndex(system->path.c_str(), 16, system->face);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    EXPECT_STREQ(TTF_FontFaceFamilyName(font), Engine::kGameFontFamily) << system->path << " face " << system->face;
    TTF_CloseFont(font);
    TTF_Quit();
    std::filesystem::remove_all(content);
}

}  // namespace
