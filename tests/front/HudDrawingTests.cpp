// The HUD drawn by the desktop front end, offscreen: the points counter's glyphs land where the
// UI dump says the counter is, and the window's share capture writes the picture it drew.
#include <gtest/gtest.h>

#include "engine/services/PreferencesStore.h"
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include <SDL_image.h>

#include "engine/core/Log.h"
#include "engine/front/sdl/SdlFront.h"
#include "game/GameManager.h"
#include "program/App.h"
#include "program/ScenarioSteps.h"
#include "ui/UIManager.h"
#include "tests/front/GameWindow.h"
#include "tests/game/GameFixture.h"

namespace {

constexpr double kFrame = FrontTests::GameWindow::kFrame;

struct Window : FrontTests::GameWindow {
    Window() : GameWindow("hud") {}
};

// Guards against a counter drawn somewhere other than its rectangle (a canvas scaled or placed
// differently from what hit tests and the dump use), or not drawn at all.
TEST(HudDrawing, TheCountersGlyphsAreDrawnInsideTheRectangleTheUiDumpGivesForMatNum) {
    Window w;
    ASSERT_TRUE(w.ok());
    w.Frames(2);
    Velbrook::GameManager* gm = Velbrook::GameManager::Instance();
    ASSERT_TRUE(gm);
    gm->AddPoint(8888888);
    w.Frames(3);
    ASSERT_EQ(gm->UIManager->matNum->text, "8,888,888");

    const auto dump = nlohmann::json::parse(Velbrook::Cli::DumpUi(w.app->runtime()));
    nlohmann::json counter, panel;
    for (const auto& e : dump["ui"]) {
        if (e["path"] == "GameHUD/status/matNum") counter = e["rect"];
        if (e["path"] == "GameHUD/status") panel = e["rect"];
    }
    ASSERT_FALSE(counter.is_null()) << dump;
    ASSERT_FALSE(panel.is_null()) << dump;
    const Engine::FramePixels p = w.front->ReadPixels();
    // The counter's ink (#4a3b2f) against the cream panel: dark, warm pixels.
    auto ink = [&](int x, int y) {
        const uint8_t* c = p.At(x, y);
        return c[0] < 140 && c[1] < 120 && c[2] < 100 && c[0] >= c[2];
    };
    int inside = 0, outside = 0;
    int minX = INT_MAX, maxX = INT_MIN;
    const float cx = counter[0], cy = counter[1], cw = counter[2], ch = counter[3];
    // The panel's face: its frame's shadow and rim take up to kFrameMargin pixels of its rectangle,
    // where the field shows through.
    constexpr int kFrameMargin = 16;
    const int px0 = static_cast<int>(panel[0].get<float>()) + kFrameMargin, py0 = static_cast<int>(panel[1].get<float>()) + kFrameMargin;
    const int px1 = static_cast<int>(panel[0].get<float>() + panel[2].get<float>()) - kFrameMargin;
    const int py1 = static_cast<int>(panel[1].get<float>() + panel[3].get<float>()) - kFrameMargin;
    for (int y = py0; y < py1; ++y)
        for (int x = px0; x < px1; ++x) {
            if (x < 0 || y < 0 || x >= p.width || y >= p.height || !ink(x, y)) continue;
            if (x >= cx && x < cx + cw && y >= cy && y < cy + ch) {
                ++inside;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            } else {
                ++outside;
            }
        }
    EXPECT_GT(inside, 200) << "the digits are drawn in the counter's rectangle " << counter;
    EXPECT_EQ(outside, 0) << "and nowhere else on the panel";
    EXPECT_GT(maxX, cx + cw * 0.85f) << "right-aligned: the last digit near the rectangle's right edge";
    EXPECT_GT(maxX - minX, cw * 0.5f) << "seven digits and two commas span most of it";
}

// Guards against a bag window drawn somewhere other than where hit tests and the dump place it,
// or its fill and rows not drawn: the fill's white digits on the header, a row's dark label on
// the list, the cream window over the field.
TEST(HudDrawing, TheBagWindowsFillAndRowsAreDrawnWhereTheUiDumpPlacesThem) {
    Window w;
    ASSERT_TRUE(w.ok());
    w.Frames(2);
    Velbrook::GameManager* gm = Velbrook::GameManager::Instance();
    ASSERT_TRUE(gm);
    for (int id : {5, 5, 12}) gm->AddBag(id);
    gm->UIManager->OpenBag();
    w.Frames(90);  // its opening animation and a refresh of the list
    const auto dump = nlohmann::json::parse(Velbrook::Cli::DumpUi(w.app->runtime()));
    nlohmann::json fill, label, window;
    std::string fillText;
    for (const auto& e : dump["ui"]) {
        const std::string path = e["path"];
        if (path == "GameHUD/BagMenu/windowObj/countText") {
            fill = e["rect"];
            fillText = e["text"];
        }
        if (path == "GameHUD/BagMenu/windowObj") window = e["rect"];
        if (label.is_null() && path.ends_with("/label")) label = e["rect"];
    }
    ASSERT_FALSE(fill.is_null()) << dump;
    ASSERT_FALSE(label.is_null()) << "no row shown: " << dump;
    ASSERT_FALSE(window.is_null()) << dump;
    EXPECT_EQ(fillText, "003 / 007");
    const Engine::FramePixels p = w.front->ReadPixels();
    auto count = [&](const nlohmann::json& r, auto&& pick) {
        int n = 0;
        for (int y = static_cast<int>(r[1].get<float>()); y < static_cast<int>(r[1].get<float>() + r[3].get<float>()); ++y)
            for (int x = static_cast<int>(r[0].get<float>()); x < static_cast<int>(r[0].get<float>() + r[2].get<float>()); ++x)
                if (x >= 0 && y >= 0 && x < p.width && y < p.height && pick(p.At(x, y))) ++n;
        return n;
    };
    const int white = count(fill, [](const uint8_t* c) { return c[0] > 230 && c[1] > 230 && c[2] > 230; });
    EXPECT_GT(white, 100) << "the fill's digits in " << fill;
    const int ink = count(label, [](const uint8_t* c) { return c[0] < 140 && c[1] < 120 && c[2] < 100; });
    EXPECT_GT(ink, 50) << "the first row's label in " << label;
    // Inside the bottom-left corner, past the rounded frame's shadow and curve.
    const uint8_t* middle = p.At(static_cast<int>(window[0].get<float>() + 24), static_cast<int>(window[1].get<float>() + 24));
    EXPECT_GT(middle[0], 230) << "the window's cream, not the field's green, inside its corner";
    EXPECT_GT(middle[2], 200);
}

// Guards against a share capture that is never written by the window, or written before the
// frame was drawn (an empty or black picture).
TEST(HudDrawing, TheWindowsShareCaptureIsThePictureItDrew) {
    Window w;
    ASSERT_TRUE(w.ok());
    w.Frames(2);
    Velbrook::GameManager::Instance()->UIManager->Share();
    const std::string path = (std::filesystem::path(w.dir) / "image.png").string();
    EXPECT_FALSE(std::filesystem::exists(path)) << "the capture lands after the frame is drawn";
    w.Frames(1);
    ASSERT_TRUE(std::filesystem::exists(path));
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_TRUE(shot) << IMG_GetError();
    EXPECT_EQ(shot->w, 450);
    EXPECT_EQ(shot->h, 800);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(shot);
    ASSERT_TRUE(rgba);
    // The teal menu button in the bottom-right corner (rows top first in the file).
    const auto* px = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(800 - 1 - 58) * rgba->pitch + 372 * 4;
    EXPECT_LT(px[0], 120);
    EXPECT_GT(px[1], 140);
    EXPECT_GT(px[2], 120);
    SDL_FreeSurface(rgba);
}

}  // namespace

namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Guards against a desktop share that goes through a shell (a picture path with spaces or shell
// characters would be split or run), or that, with no opener installed, starts something or
// does not tell where the picture is.
TEST(DesktopShare, ThePictureGoesToXdgOpenAsOneArgumentAndWithoutOneOnlyToTheLog) {
    const auto bin = std::filesystem::temp_directory_path() / ("velbrook-opener-" + std::to_string(getpid()));
    std::filesystem::remove_all(bin);
    std::filesystem::create_directories(bin);
    const auto seen = bin / "seen";
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" << seen.string() << "'\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    EXPECT_EQ(Engine::DesktopShare::FindOpener(), (bin / "xdg-open").string());
    const std::string picture = (bin / "my shots; rm -rf x" / "image.png").string();
    Engine::DesktopShare().Share("aaa", "", picture);
    for (int i = 0; i < 200 && !std::filesystem::exists(seen); ++i) usleep(10000);
    for (int i = 0; i < 50 && ReadAll(seen).empty(); ++i) usleep(10000);
    EXPECT_EQ(ReadAll(seen), "1|" + picture + "\n");

    setenv("PATH", (bin / "none").c_str(), 1);
    EXPECT_EQ(Engine::DesktopShare::FindOpener(), "");
    std::filesystem::remove(seen);
    Engine::LogCapture log;
    Engine::DesktopShare().Share("aaa", "", picture);
    EXPECT_TRUE(log.Contains("no xdg-open on the PATH: the shared picture is " + picture, Engine::LogLevel::Info));
    usleep(100000);
    EXPECT_FALSE(std::filesystem::exists(seen)) << "an opener off the PATH was started";
    setenv("PATH", oldPath.c_str(), 1);
    std::filesystem::remove_all(bin);
}

}  // namespace
