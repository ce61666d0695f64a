// The GL draw of one frame of game_01 (the round world with its few hundred items, the camp, and
// the HUD with the collection book open, or halfway through its 0.2 s fade-in, or neither; or the
// busiest moment: zoomed out as far as the gestures go, every item shown (the ore works at level
// 30), the book open and effects' particles playing, with the scene's resolution adaptive or full)
// at the designed 900 x 1600, GL finished before the clock stops: what the front end adds to a
// frame on top of the game's own update. Runs offscreen (SDL_VIDEODRIVER=offscreen) unless the
// environment picks a driver.
//
// On llvmpipe a frame now and then takes many times the others (over a second where the others
// take tens of milliseconds, more often on a loaded machine), which swamps the mean that the time
// column reports: the counter frame_median_ms is the median frame of the run. With
// VELBROOK_BENCH_PNG_DIR set, each case writes the frame it draws there as a PNG.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/front/sdl/SdlFront.h"
#include "engine/services/PreferencesStore.h"
#include "camp/CampBace.h"
#include "camp/CampManager.h"
#include "field/CameraManager.h"
#include "field/EffectManager.h"
#include "game/GameManager.h"
#include "program/App.h"
#include "ui/CollectionMenu.h"

namespace {

const char* const kCaseNames[] = {"-field", "-book", "-fade", "-busiest", "-busiest-full", "-field-adaptive"};

void BM_DrawGameFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Velbrook::Cli::Options options;
    options.dataDir = (std::filesystem::temp_directory_path() / ("velbrook-bench-front-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(options.dataDir);
    options.scene = "game_01";
    {
        // A player past the first start, so that the slides are not drawn over everything.
        std::filesystem::create_directories(options.dataDir);
        auto prefs = Engine::OpenSqlitePreferences(options.dataDir);
        if (prefs) (void)(*prefs)->SetString("PLAYER_NAME_KEY", "Mira");
        if (prefs) (void)(*prefs)->SetInt("TUTORIAL_KEY", 1);
    }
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
    const bool busiest = state.range(2) == 3 || state.range(2) == 4;
    if (state.range(2) == 3 || state.range(2) == 5) settings.sceneResolution = Engine::GlRenderer::Resolution::Adaptive;
    auto front = Engine::SdlFront::Open((*app)->runtime(), settings);
    if (!front) {
        state.SkipWithError(front.error().c_str());
        return;
    }
    for (int i = 0; i < 30; ++i) (*front)->Step(1.0 / 60.0);
    Engine::Runtime& rt = (*app)->runtime();
    if (state.range(2) == 0 || state.range(2) == 5) {
        // The same frame without the HUD and the book: the field and the name label only.
        for (const char* canvas : {"GameHUD", "CollectionCanvas"})
            if (Engine::GameObject* o = rt.Find(canvas)) o->SetActive(false);
    } else {
        if (busiest) {
            // Every item out: the ore works' reach at its widest; the camera at its highest.
            auto* gm = rt.FindObjectOfType<Velbrook::GameManager>();
            if (!gm || !gm->CampManager || !gm->CameraManager) {
                state.SkipWithError("no game manager, camp or camera in game_01");
                return;
            }
            for (int level = 1; level < 30; ++level) {
                gm->AddPoint(level * level * 100);
                if (Velbrook::CampBace* ore = gm->CampManager->GetOreCamp()) ore->LevelUp();
            }
            gm->CameraManager->SetMove({0, 20, -14.9f});
            for (int i = 0; i < 120; ++i) (*front)->Step(1.0 / 60.0);
        }
        // The HUD with the collection book open over it, half the kinds found.
        auto* gm = rt.FindObjectOfType<Velbrook::GameManager>();
        auto* book = rt.FindObjectOfType<Velbrook::CollectionMenu>(true);
        if (!gm || !book) {
            state.SkipWithError("no game manager or collection book in game_01");
            return;
        }
        for (int id = 1; id <= 156; id += 2) gm->AddItem(id, 1);
        book->Open();
    }
    // Halfway through the fade the book is translucent: nothing of it hides what is under it.
    const int settle = state.range(2) == 2 ? 6 : 60;
    for (int i = 0; i < settle; ++i) (*front)->Step(1.0 / 60.0);
    if (busiest) {
        // Effects going off around the camp, a level-up's among them, their particles in flight.
        if (auto* effects = Velbrook::EffectManager::Instance()) {
            const Engine::Vector3 at[] = {{3, 0, -1}, {-4, 0, 6}, {6, 0, 8}, {-2, 0, -6}};
            for (const Engine::Vector3& p : at) effects->PlayEffect("catch_effect", p, 2, true);
            effects->PlayEffect("grow_effect", {0, 0, -2.5f}, 2, true);
        }
        for (int i = 0; i < 12; ++i) (*front)->Step(1.0 / 60.0);
    }
    // Drawn until an adaptive resolution has settled (the fade's frame is kept as it is).
    if (state.range(2) != 2)
        for (int i = 0; i < 90; ++i) (*front)->DrawTimed();
    if (const char* dir = std::getenv("VELBROOK_BENCH_PNG_DIR")) {
        const std::string name = "frame-" + std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)) +
                                 kCaseNames[state.range(2)] + ".png";
        if (auto saved = (*front)->SavePng((std::filesystem::path(dir) / name).string()); !saved)
            Engine::Log::Warning(saved.error());
    }
    std::vector<double> frames;
    for (auto _ : state) {
        const double seconds = (*front)->DrawTimed();
        frames.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    if (!frames.empty()) {
        std::nth_element(frames.begin(), frames.begin() + static_cast<long>(frames.size() / 2), frames.end());
        state.counters["frame_median_ms"] = frames[frames.size() / 2] * 1000;
    }
    state.counters["scene_scale"] = (*front)->sceneScale();
    front->reset();
    app->reset();
    std::filesystem::remove_all(options.dataDir);
}
// Third argument: 0 without the HUD and the book, 1 with the HUD and the collection book open, 2
// with the book halfway through its fade-in, 3 the busiest moment at the adaptive resolution, 4 the
// same at full resolution, 5 the field of 0 at the adaptive resolution.
BENCHMARK(BM_DrawGameFrame)
    ->Args({900, 1600, 0})
    ->Args({900, 1600, 1})
    ->Args({900, 1600, 2})
    ->Args({900, 1600, 3})
    ->Args({900, 1600, 4})
    ->Args({900, 1600, 5})
    ->Args({450, 800, 0})
    ->Args({450, 800, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
