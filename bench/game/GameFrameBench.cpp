// One headless frame of the game scene with the whole field in play (every item, the trees,
// the character walking and picking), and the navigation mesh build of that scene.
#include <benchmark/benchmark.h>

#include "camp/CampManager.h"
#include "content/Content.h"
#include "engine/core/Log.h"
#include "engine/front/headless/HeadlessFront.h"
#include "engine/nav/NavMeshSurface.h"
#include "game/GameManager.h"
#include "ui/CollectionMenu.h"

namespace {

struct Game {
    Engine::ScriptedClock* clock;
    std::unique_ptr<Engine::Runtime> rt;
    std::unique_ptr<Engine::HeadlessFront> front;
    Game() {
        Engine::Services s;
        auto c = std::make_unique<Engine::ScriptedClock>(Engine::ParseLocal("2026-05-01T10:00:00").value());
        clock = c.get();
        s.clock = std::move(c);
        s.random = std::make_unique<Engine::Random>(1);
        // A player past the first start: the slides and the name window are built but closed.
        s.preferences = Engine::NewMemoryPreferences();
        (void)s.preferences->SetString("PLAYER_NAME_KEY", "Mira");
        (void)s.preferences->SetInt("TUTORIAL_KEY", 1);
        rt = std::make_unique<Engine::Runtime>(std::move(s));
        front = std::make_unique<Engine::HeadlessFront>(*rt, clock);
        Velbrook::Content::Register(*rt);
        rt->LoadSceneAsync("game_01", Engine::LoadSceneMode::Single);
        front->Step(1.0 / 60);
    }
};

// The field at its largest: the ore works at the top level shows every item, and the character
// keeps walking and picking. Frames with a pick-up include its save, as in play.
void BM_GameFrame(benchmark::State& state) {
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Warning);
    Game g;
    auto* gm = g.rt->FindObjectOfType<Velbrook::GameManager>();
    gm->CampManager->GetCamp(Velbrook::CampType::Oar)->level = 30;
    gm->CampManager->GetCamp(Velbrook::CampType::Goods)->level = 30;
    g.front->RunFor(5, 1.0 / 60);  // every item visited, the walk begun
    for (auto _ : state) {
        g.front->Step(1.0 / 60);
        // A full bag would leave the character standing: empty it, untimed and unsaved.
        if (gm->IsBagMax()) {
            state.PauseTiming();
            gm->playerData->bagData->Clear();
            state.ResumeTiming();
        }
    }
    state.counters["items"] = static_cast<double>(gm->ItemList.size());
    state.counters["bag"] = gm->GetBagCount();
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Debug);
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

// The game scene standing still with the HUD and every window built and the collection book
// open over it: half the kinds found and the info panel shown. The book's grid refresh runs once a second, so one frame in 60 carries it.
void BM_GameFrameCollectionOpen(benchmark::State& state) {
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Warning);
    Game g;
    auto* gm = g.rt->FindObjectOfType<Velbrook::GameManager>();
    auto* book = g.rt->FindObjectOfType<Velbrook::CollectionMenu>(true);
    for (int id = 1; id <= 156; id += 2) gm->AddItem(id, 1);
    book->Open();
    book->ClickIcon(1);
    g.front->RunFor(2, 1.0 / 60);
    for (auto _ : state) g.front->Step(1.0 / 60);
    state.counters["open"] = book->IsOpen();
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Debug);
}
BENCHMARK(BM_GameFrameCollectionOpen)->Unit(benchmark::kMicrosecond);

// The book's grid refresh alone: 156 cells against a collection of every kind.
void BM_CollectionGridRefresh(benchmark::State& state) {
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Warning);
    Game g;
    auto* gm = g.rt->FindObjectOfType<Velbrook::GameManager>();
    auto* book = g.rt->FindObjectOfType<Velbrook::CollectionMenu>(true);
    for (int id = 1; id <= 156; ++id) gm->AddItem(id, 1);
    book->Open();
    for (auto _ : state) book->SetUpIcon();
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Debug);
}
BENCHMARK(BM_CollectionGridRefresh)->Unit(benchmark::kMicrosecond);

void BM_GameSceneNavMeshBuild(benchmark::State& state) {
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Warning);
    Game g;
    auto* surface = g.rt->FindObjectOfType<Engine::NavMeshSurface>();
    for (auto _ : state) benchmark::DoNotOptimize(surface->BuildNavMesh());
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Debug);
}
BENCHMARK(BM_GameSceneNavMeshBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
