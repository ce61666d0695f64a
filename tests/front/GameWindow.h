#pragma once
// "game_01" in a 450 x 800 offscreen window, past the first start (its slides and name window
// would cover the picture), on a throw-away profile named after `tag` and the process. The
// drawing tests of the shipped scene stand on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/front/sdl/SdlFront.h"
#include "engine/services/PreferencesStore.h"
#include "program/App.h"
#include "tests/game/GameFixture.h"

namespace FrontTests {

struct GameWindow {
    static constexpr double kFrame = 1.0 / 60.0;

    std::string dir;
    std::unique_ptr<Velbrook::Cli::App> app;
    std::unique_ptr<Engine::SdlFront> front;

    explicit GameWindow(const std::string& tag) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir = (std::filesystem::temp_directory_path() / ("velbrook-" + tag + "-front-" + std::to_string(getpid()))).string();
        std::filesystem::remove_all(dir);
        Velbrook::Cli::Options options;
        options.dataDir = dir;
        options.scene = "game_01";
        {
            std::filesystem::create_directories(dir);
            auto prefs = Engine::OpenSqlitePreferences(dir);
            EXPECT_TRUE(prefs) << (prefs ? "" : prefs.error());
            if (prefs) GameTests::PastFirstStart(**prefs);
        }
        auto created = Velbrook::Cli::App::Create(options, /*scriptedClock=*/true);
        EXPECT_TRUE(created) << (created ? "" : created.error());
        if (!created) return;
        app = std::move(created.value());
        Engine::SdlFrontSettings settings;
        settings.width = 450;
        settings.height = 800;
        settings.pacing = Engine::Pacing::None;
        auto opened = Engine::SdlFront::Open(app->runtime(), settings);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error());
        if (opened) front = std::move(opened.value());
    }
    ~GameWindow() {
        front.reset();
        app.reset();
        std::filesystem::remove_all(dir);
    }
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    bool ok() const { return app && front; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(front->Step(kFrame));
    }
};

}  // namespace FrontTests
