// The window run of the real program on a display: an X server of the test's own (Xvfb), whose
// windows are found by their title. When the profile's prefs.sqlite cannot be opened: one line on
// stderr, and on a display a message box that waits for the player (a player who started the game
// from the desktop sees no terminal). When it starts: the window carries the game's icon, for the
// taskbar and the window switcher.
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace {

using namespace FrontTests;

class WindowStart : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("velbrook-start-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "profile");
        // A prefs.sqlite that is no database: a text file a program wrote over it.
        std::ofstream(dir / "profile" / "prefs.sqlite") << std::string(4096, 'x');
        line = "velbrook: cannot use " + (dir / "profile" / "prefs.sqlite").string() + ": file is not a database\n";
    }
    void TearDown() override {
        Stop(game);
        Stop(server);
        std::filesystem::remove_all(dir);
    }

    std::vector<std::string> GameArgs() const { return {VELBROOK_BINARY, "--scene", "game_01", "--data-dir", (dir / "profile").string()}; }

    // Starts Xvfb on a free display; its name (":N"), or empty when it did not start.
    std::string StartDisplay() { return StartXvfb((dir / "xvfb.log").string(), server); }

    std::filesystem::path dir;
    std::string line;
    pid_t server = -1, game = -1;
};

TEST_F(WindowStart, OnADisplayTheErrorIsInAMessageBoxThatWaitsAndOnStderr) {
    const std::string xvfb = FindProgram("Xvfb"), xwininfo = FindProgram("xwininfo");
    if (xvfb.empty() || xwininfo.empty()) GTEST_SKIP() << "needs Xvfb and xwininfo (packages xvfb and x11-utils) for a display of its own";

    const std::string display = StartDisplay();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << ReadAll(dir / "xvfb.log");

    const std::string displayVar = "DISPLAY=" + display, audio = "SDL_AUDIODRIVER=dummy";
    game = Spawn(GameArgs(), {displayVar, audio}, {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}, (dir / "game.err").string());
    bool boxShown = false;
    for (const auto until = Clock::now() + std::chrono::seconds(20); !boxShown && Clock::now() < until;) {
        ASSERT_EQ(WaitFor(game, std::chrono::milliseconds(200)), -1)
            << "the game ended without waiting for the player: " << ReadAll(dir / "game.err");
        boxShown = Output(xwininfo + " -display " + display + " -root -tree 2>/dev/null").find("\"Velbrook\"") != std::string::npos;
    }
    EXPECT_TRUE(boxShown) << "no window titled Velbrook on the display";
    EXPECT_EQ(ReadAll(dir / "game.err"), line) << "said on stderr before the box";
}

// The icon the window manager shows is the window's _NET_WM_ICON: width, height, then a pixel a
// number (alpha, red, green, blue from the top byte down), rows top first. It must be the
// content's icon pixel for pixel: a wrong file, a lost alpha or swapped channels show here.
TEST_F(WindowStart, OnADisplayTheWindowCarriesTheGamesIcon) {
    const std::string xprop = FindProgram("xprop");
    if (FindProgram("Xvfb").empty() || xprop.empty()) GTEST_SKIP() << "needs Xvfb and xprop (packages xvfb and x11-utils) for a display of its own";
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    const std::string iconFile = std::string(VELBROOK_CONTENT_DIR) + "/Icons/velbrook-128.png";
    ASSERT_TRUE(png_image_begin_read_from_file(&png, iconFile.c_str())) << iconFile;
    png.format = PNG_FORMAT_ARGB;
    std::vector<png_byte> argb(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, argb.data(), 0, nullptr)) << png.message;
    std::vector<unsigned long> expected{png.width, png.height};
    for (size_t i = 0; i + 3 < argb.size(); i += 4)
        expected.push_back(static_cast<unsigned long>(argb[i]) << 24 | argb[i + 1] << 16 | argb[i + 2] << 8 | argb[i + 3]);

    const std::string display = StartDisplay();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << ReadAll(dir / "xvfb.log");
    // A fresh profile, and no backend: the run must not touch the user's own files.
    game = Spawn({VELBROOK_BINARY, "--scene", "game_01", "--offline", "--data-dir", (dir / "fresh-profile").string()},
                 {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"}, {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"},
                 (dir / "game.err").string());
    std::vector<unsigned long> icon;
    for (const auto until = Clock::now() + std::chrono::seconds(20); icon.empty() && Clock::now() < until;) {
        ASSERT_EQ(WaitFor(game, std::chrono::milliseconds(200)), -1) << "the game ended: " << ReadAll(dir / "game.err");
        // 32c: the numbers themselves, not xprop's drawing of the icon.
        const std::string out = Output(xprop + " -display " + display + " -name Velbrook -f _NET_WM_ICON 32c _NET_WM_ICON 2>/dev/null");
        const size_t eq = out.find(" = ");
        if (out.rfind("_NET_WM_ICON(CARDINAL)", 0) != 0 || eq == std::string::npos) continue;
        std::istringstream values(out.substr(eq + 3));
        for (unsigned long v; values >> v; values.ignore(1)) icon.push_back(v);
    }
    ASSERT_GE(icon.size(), 2u) << "no window titled Velbrook with an icon on the display; the game said: " << ReadAll(dir / "game.err");
    EXPECT_EQ(icon[0], png.width);
    EXPECT_EQ(icon[1], png.height);
    EXPECT_TRUE(icon == expected) << "the window's icon is not " << iconFile;
}

// Drawing offscreen (no display: a screenshot run, or SDL_VIDEODRIVER=offscreen) nobody could
// close a box: the run ends at once with the one line.
TEST_F(WindowStart, OffscreenTheErrorIsOnStderrOnly) {
    std::vector<std::string> args = GameArgs();
    for (const char* a : {"--frames", "3", "--screenshot"}) args.push_back(a);
    args.push_back((dir / "shot.png").string());
    game = Spawn(args, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, {}, (dir / "game.err").string());
    EXPECT_EQ(WaitFor(game, std::chrono::seconds(20)), 1);
    EXPECT_EQ(ReadAll(dir / "game.err"), line);
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
}

}  // namespace
