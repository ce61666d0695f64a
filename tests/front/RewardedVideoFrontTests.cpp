// The local rewarded video as drawn by the desktop front end over the game scene "game_01",
// offscreen: guards against an overlay that the renderer leaves out, draws under the 3D view or
// the HUD, or lays out off the window. The picture is written to velbrook-rewarded-video.png in
// the temporary folder for a look.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/front/sdl/SdlFront.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalAdService.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "program/App.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

const uint8_t* Pixel(const Engine::FramePixels& p, Engine::Vector2 at) {
    const int x = std::clamp(static_cast<int>(at.x), 0, p.width - 1);
    const int y = std::clamp(static_cast<int>(at.y), 0, p.height - 1);
    return p.At(x, y);
}

TEST(RewardedVideoFront, TheVideoDrawsOverTheWholeGameWithItsPlanetAndSkipControl) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Velbrook::Cli::Options options;
    options.dataDir = (std::filesystem::temp_directory_path() / ("velbrook-video-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(options.dataDir);
    options.scene = "game_01";
    auto app = Velbrook::Cli::App::Create(options, /*scriptedClock=*/true);
    ASSERT_TRUE(app) << app.error();
    Engine::SdlFrontSettings settings;
    settings.pacing = Engine::Pacing::None;
    auto front = Engine::SdlFront::Open((*app)->runtime(), settings);
    ASSERT_TRUE(front) << front.error();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE((*front)->Step(kFrame));

    Engine::Runtime& rt = (*app)->runtime();
    rt.ads().Show("video", [](Engine::ShowResult) {});
    for (int i = 0; i < 60; ++i) ASSERT_TRUE((*front)->Step(kFrame));
    auto* overlay = rt.FindObjectOfType<Engine::RewardedVideoOverlay>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->countdown->text, "4");

    const Engine::FramePixels pixels = (*front)->ReadPixels();
    ASSERT_GT(pixels.width, 0);
    EXPECT_TRUE((*front)->SavePng((std::filesystem::temp_directory_path() / "velbrook-rewarded-video.png").string()));
    auto centre = [](const Engine::RectTransform& r) {
        const Engine::Rect s = r.ScreenRect();
        return Engine::Vector2{s.x + s.width / 2, s.y + s.height / 2};
    };
    // The backdrop hides the sunlit field everywhere outside the widgets (above the time bar).
    const float w = static_cast<float>(pixels.width), h = static_cast<float>(pixels.height);
    for (Engine::Vector2 corner : {Engine::Vector2{5, 30}, Engine::Vector2{w - 5, 30}, Engine::Vector2{5, h - 5},
                                   Engine::Vector2{w / 2, h * 0.15f}}) {
        const uint8_t* c = Pixel(pixels, corner);
        EXPECT_LT(std::max({c[0], c[1], c[2]}), 40) << "at " << corner.x << ", " << corner.y;
    }
    // The planet is green where its sea is not; the skip control is a light plate.
    const Engine::Vector2 planet = centre(*overlay->planet);
    const uint8_t* p = Pixel(pixels, {planet.x - overlay->planet->ScreenRect().width * 0.3f, planet.y});
    EXPECT_GT(p[1], p[0] + 40);
    EXPECT_GT(p[1], p[2] + 40);
    const Engine::Rect skip = overlay->skip->rectTransform()->ScreenRect();
    const uint8_t* s = Pixel(pixels, {skip.x + 6, skip.y + 6});
    EXPECT_GT(std::min({s[0], s[1], s[2]}), 200);
    std::filesystem::remove_all(options.dataDir);
}

}  // namespace
