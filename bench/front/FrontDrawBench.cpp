// The GL draw of one frame of game_01 (the field with its few hundred items, the camp, the HUD)
// at the designed 900 x 1600, GL finished before the clock stops: what the front end adds to a
// frame on top of the game's own update. Runs offscreen (SDL_VIDEODRIVER=offscreen) unless the
// environment picks a driver.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "program/App.h"
#include "engine/core/Log.h"
#include "engine/front/sdl/SdlFront.h"

namespace {

void BM_DrawGameFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Velbrook::Cli::Options options;
    options.dataDir = (std::filesystem::temp_directory_path() / ("velbrook-bench-front-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(options.dataDir);
    options.scene = "game_01";
    auto app = Velbrook::Cli::App::Create(options, /*scriptedClock=*/true);
    if (!app) {
        state.SkipWithError(app.error().c_str());
        return;
    }
    // Noon: the day's full light (the draw does not depend on it, the picture a reader checks does).
    auto noon = Engine::ParseLocal(Engine::FormatLocal(std::chrono::system_clock::now()).substr(0, 10) + "T12:00:00");
    if (noon) (*app)->clock()->Set(*noon);
    Engine::SdlFrontSettings settings;
    settings.width = static_cast<int>(state.range(0));
    settings.height = static_cast<int>(state.range(1));
    settings.pacing = Engine::Pacing::None;  // the draw is measured, not the display's refresh
    auto front = Engine::SdlFront::Open((*app)->runtime(), settings);
    if (!front) {
        state.SkipWithError(front.error().c_str());
        return;
    }
    for (int i = 0; i < 30; ++i) (*front)->Step(1.0 / 60.0);
    for (auto _ : state) state.SetIterationTime((*front)->DrawTimed());
    front->reset();
    app->reset();
    std::filesystem::remove_all(options.dataDir);
}
BENCHMARK(BM_DrawGameFrame)->Args({900, 1600})->Args({450, 800})->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
