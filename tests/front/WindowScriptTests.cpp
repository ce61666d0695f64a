// A scenario script played in the game's window, on an X server of the test's own: the window is
// on the display while the script plays, the script sees the window's screen (its rectangles are
// the window's pixels, not the headless 900 x 1600), its dumps go to stdout as headless, and its
// screenshots are the window's picture. Guards against a script that quietly plays headless, a
// screenshot drawn on another surface than the window, and clicks that miss the window's game.
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace {

using namespace FrontTests;
using nlohmann::json;

struct Picture {
    unsigned width = 0, height = 0;
    std::vector<png_byte> rgb;  // rows top first

    // Screen pixel coordinates: origin bottom-left, as the dumps' rectangles.
    const png_byte* At(int x, int y) const { return &rgb[(static_cast<size_t>(height - 1 - y) * width + x) * 3]; }
};

std::optional<Picture> ReadPng(const std::filesystem::path& file) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return std::nullopt;
    png.format = PNG_FORMAT_RGB;
    Picture p;
    p.width = png.width;
    p.height = png.height;
    p.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, p.rgb.data(), 0, nullptr)) return std::nullopt;
    return p;
}

// The element of a {"ui":[...]} dump at exactly `path`.
std::optional<json> Element(const json& dump, const std::string& path) {
    for (const json& e : dump["ui"])
        if (e["path"] == path) return e;
    return std::nullopt;
}

class WindowScript : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("velbrook-window-script-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        Stop(game);
        Stop(server);
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    pid_t server = -1, game = -1;
};

TEST_F(WindowScript, PlaysInTheWindowAndItsScreenshotsAreWhatTheWindowShows) {
    const std::string xwininfo = FindProgram("xwininfo");
    if (FindProgram("Xvfb").empty() || xwininfo.empty())
        GTEST_SKIP() << "needs Xvfb and xwininfo (packages xvfb and x11-utils) for a display of its own";
    const std::string display = StartXvfb((dir / "xvfb.log").string(), server);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << ReadAll(dir / "xvfb.log");

    const std::filesystem::path closed = dir / "closed.png", open = dir / "open.png";
    {
        std::ofstream script(dir / "bag.jsonl");
        script << R"({"op":"pref","key":"PLAYER_NAME_KEY","string":"Mira"})" "\n"
               << R"({"op":"pref","key":"TUTORIAL_KEY","int":1})" "\n"
               << R"({"op":"frames","n":2})" "\n"
               << json({{"op", "screenshot"}, {"file", closed.string()}}).dump() << "\n"
               << R"({"op":"click","path":"drawer/menuButton"})" "\n"
               << R"({"op":"frames","n":30})" "\n"
               << R"({"op":"click","path":"menuContent/bagButton"})" "\n"
               << R"({"op":"frames","n":70})" "\n"
               << R"({"op":"dump","what":"ui"})" "\n"
               << json({{"op", "screenshot"}, {"file", open.string()}}).dump() << "\n"
               // Long enough for the test to find the window, whatever the machine's speed.
               << R"({"op":"sleep","s":1})" "\n";
    }
    // The sanitizer build: the GL driver's thread-local blocks outlive the leak check.
    game = Spawn({VELBROOK_BINARY, "--script", (dir / "bag.jsonl").string(), "--scene", "game_01", "--data-dir",
                  (dir / "profile").string(), "--window-size", "450x800"},
                 {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
                 {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}, (dir / "game.err").string(), -1, (dir / "game.out").string());
    bool shown = false;
    int status = -1;
    for (const auto until = Clock::now() + std::chrono::seconds(60); status == -1 && Clock::now() < until;) {
        status = WaitFor(game, std::chrono::milliseconds(100));
        shown = shown || Output(xwininfo + " -display " + display + " -root -tree 2>/dev/null").find("\"Velbrook\"") != std::string::npos;
    }
    ASSERT_EQ(status, 0) << ReadAll(dir / "game.err");
    EXPECT_TRUE(shown) << "no window titled Velbrook on the display while the script played";

    std::istringstream lines(ReadAll(dir / "game.out"));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << "no dump on stdout: " << ReadAll(dir / "game.err");
    const json ui = json::parse(line);
    EXPECT_FALSE(std::getline(lines, line)) << "stdout holds the dumps alone: " << line;
    const auto canvas = Element(ui, "HUD"), header = Element(ui, "GameHUD/BagMenu/windowObj/header");
    ASSERT_TRUE(canvas && header) << "the clicks did not open the bag window: " << ui.dump();
    EXPECT_EQ((*canvas)["rect"], json::array({0, 0, 450, 800})) << "the script's screen is the window's";

    const auto before = ReadPng(closed), after = ReadPng(open);
    ASSERT_TRUE(before && after) << "screenshots not written";
    for (const Picture* p : {&*before, &*after}) {
        EXPECT_EQ(p->width, 450u);
        EXPECT_EQ(p->height, 800u);
    }
    // The bag window's teal header, where the dump says it is, and only once it was opened.
    const json& r = (*header)["rect"];
    const int x = static_cast<int>(r[0].get<double>() + r[2].get<double>() / 4);
    const int y = static_cast<int>(r[1].get<double>() + r[3].get<double>() / 2);
    const json& colour = (*header)["color"];
    auto near = [&](const Picture& p) {
        const png_byte* px = p.At(x, y);
        for (int c = 0; c < 3; ++c)
            if (std::abs(px[c] - colour[c].get<double>() * 255) > 24) return false;
        return true;
    };
    EXPECT_TRUE(near(*after)) << "the header's colour at (" << x << ", " << y << ") of the opened bag";
    EXPECT_FALSE(near(*before)) << "the bag was drawn before it was opened";
}

// A script decides what its run draws and when it ends; the window's own run-length and picture
// options are refused beside it, before anything opens.
TEST_F(WindowScript, FramesAndScreenshotOptionsAreRefusedBesideAScript) {
    const std::vector<std::vector<std::string>> cases = {{"--frames", "3"}, {"--screenshot", (dir / "x.png").string()}};
    for (const auto& extra : cases) {
        SCOPED_TRACE(extra[0]);
        std::vector<std::string> args{VELBROOK_BINARY, "--script", "-", "--data-dir", (dir / "p").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_t run = Spawn(args, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, {}, (dir / "refused.err").string());
        EXPECT_EQ(WaitFor(run, std::chrono::seconds(20)), 2) << "a usage error";
        Stop(run);
        EXPECT_NE(ReadAll(dir / "refused.err").find("--script does not go with"), std::string::npos) << ReadAll(dir / "refused.err");
        EXPECT_FALSE(std::filesystem::exists(dir / "p")) << "the profile was touched";
    }
}

}  // namespace
