// Navigation mesh build and walking for a field like the game's: 200 m x 200 m of ground at
// height 0 with a few dozen buildings (boxes) and trees (cylinders).
#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>

#include "content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/front/headless/HeadlessFront.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavSystem.h"
#include "engine/render/Mesh.h"

using namespace Engine;

namespace {

// 24 buildings on a ring and in the middle, 16 trees between them; fixed, so every run builds
// the same mesh.
NavMeshBuildInput Field() {
    NavMeshBuildInput in;
    auto ground = Mesh::Plane(200, 200);
    in.AddTriangles(ground->vertices, ground->triangles);
    for (int i = 0; i < 24; ++i) {
        float a = static_cast<float>(i) * 2 * kPi / 24;
        float r = 20.0f + 15.0f * static_cast<float>(i % 4);
        Vector3 c{r * std::cos(a), 2, r * std::sin(a)};
        in.AddBoxCarve(c, {6, 4, 4}, Quaternion::Euler(0, static_cast<float>(i * 37 % 90), 0));
    }
    for (int i = 0; i < 16; ++i) {
        float a = (static_cast<float>(i) + 0.5f) * 2 * kPi / 16;
        float r = 30.0f + 20.0f * static_cast<float>(i % 3);
        in.AddCylinderCarve({r * std::cos(a), 1.5f, r * std::sin(a)}, 0.8f, 3);
    }
    return in;
}

void BuildWith(benchmark::State& state, NavMeshBuildSettings::Partition partition) {
    NavMeshBuildInput in = Field();
    NavMeshBuildSettings s;
    s.partition = partition;
    int polys = 0;
    for (auto _ : state) {
        auto mesh = NavMesh::Build(in, s);
        if (!mesh) {
            state.SkipWithError(mesh.error().c_str());
            return;
        }
        polys = mesh.value()->polygonCount();
        benchmark::DoNotOptimize(polys);
    }
    state.counters["polygons"] = polys;
}

void BM_NavMeshBuild_Watershed(benchmark::State& state) { BuildWith(state, NavMeshBuildSettings::Partition::Watershed); }
void BM_NavMeshBuild_Monotone(benchmark::State& state) { BuildWith(state, NavMeshBuildSettings::Partition::Monotone); }
void BM_NavMeshBuild_Layers(benchmark::State& state) { BuildWith(state, NavMeshBuildSettings::Partition::Layers); }
BENCHMARK(BM_NavMeshBuild_Watershed)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_NavMeshBuild_Monotone)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_NavMeshBuild_Layers)->Unit(benchmark::kMillisecond)->MinTime(2);

// The shipped field of "game_01": its ground, camp buildings, trees and lottery machine, with
// the scene's own settings, then with each partition in turn at the scene's cell size. The
// scene's build runs while the game scene starts and must stay well under 100 ms.
void FieldWith(benchmark::State& state, std::optional<NavMeshBuildSettings::Partition> partition) {
    Log::SetMinimumLevel(LogLevel::Warning);
    Services services;
    services.random = std::make_unique<Random>(1);
    Runtime rt{std::move(services)};
    HeadlessFront front{rt, nullptr};
    Velbrook::Content::Register(rt);
    rt.LoadSceneAsync("game_01", LoadSceneMode::Single);
    front.Step(1.0 / 60);
    const NavMeshSurface* surface = rt.FindObjectOfType<NavMeshSurface>();
    const NavMeshBuildInput in = surface->CollectInput();
    NavMeshBuildSettings s = surface->settings;
    if (partition) s.partition = *partition;
    int polys = 0;
    for (auto _ : state) {
        auto mesh = NavMesh::Build(in, s);
        if (!mesh) {
            state.SkipWithError(mesh.error().c_str());
            break;
        }
        polys = mesh.value()->polygonCount();
        benchmark::DoNotOptimize(polys);
    }
    state.counters["polygons"] = polys;
    Log::SetMinimumLevel(LogLevel::Debug);
}
void BM_FieldNavMeshBuild_Scene(benchmark::State& state) { FieldWith(state, std::nullopt); }
void BM_FieldNavMeshBuild_Watershed(benchmark::State& state) { FieldWith(state, NavMeshBuildSettings::Partition::Watershed); }
void BM_FieldNavMeshBuild_Monotone(benchmark::State& state) { FieldWith(state, NavMeshBuildSettings::Partition::Monotone); }
void BM_FieldNavMeshBuild_Layers(benchmark::State& state) { FieldWith(state, NavMeshBuildSettings::Partition::Layers); }
BENCHMARK(BM_FieldNavMeshBuild_Scene)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FieldNavMeshBuild_Watershed)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FieldNavMeshBuild_Monotone)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FieldNavMeshBuild_Layers)->Unit(benchmark::kMillisecond)->MinTime(2);

// A path across the whole field, corner to corner, through the obstacles.
void BM_NavPathQuery(benchmark::State& state) {
    auto mesh = NavMesh::Build(Field());
    if (!mesh) {
        state.SkipWithError(mesh.error().c_str());
        return;
    }
    NavMeshPath path;
    for (auto _ : state) {
        bool ok = mesh.value()->CalculatePath({-95, 0, -95}, {95, 0, 95}, path);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["corners"] = static_cast<double>(path.corners.size());
}
BENCHMARK(BM_NavPathQuery)->Unit(benchmark::kMicrosecond);

// One frame of one agent whose destination moves every frame (as the character following an
// item does): a new path plus a step of 1/60 s.
void BM_NavAgentStep(benchmark::State& state) {
    Runtime rt{Services{}};
    auto mesh = NavMesh::Build(Field());
    if (!mesh) {
        state.SkipWithError(mesh.error().c_str());
        return;
    }
    rt.RegisterScene("s", [](Runtime& r, Scene&) { r.CreateObject("agent")->AddComponent<NavMeshAgent>(); });
    rt.LoadSceneAsync("s", LoadSceneMode::Single);
    rt.Frame(0);
    NavSystem::Get().SetNavMesh(mesh.value());
    NavMeshAgent* agent = rt.FindObjectOfType<NavMeshAgent>();
    agent->Warp({-90, 0, -90});
    agent->speed = 2;
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60;
        agent->SetDestination({90 * std::cos(t), 0, 90 * std::sin(t)});
        agent->Step(1.0f / 60);
        if (agent->transform().position().x > 80) agent->Warp({-90, 0, -90});
    }
}
BENCHMARK(BM_NavAgentStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
