// The cost of the tween players in a frame: windows with one tween of each kind, all playing
// (each restarts when it ends) or all idle, and the curve they read.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/TweenAnimation.h"
#include "ui/TweenCanvasGroup.h"
#include "ui/TweenColor.h"
#include "ui/TweenPosition.h"
#include "ui/TweenScale.h"

namespace {

// Builds the whole scene in its constructor, so a benchmark creates it ahead of its timed loop.
// The pointers in players belong to objects inside rt, so they must not be used after rt is gone.
struct Windows {
    Engine::Runtime rt{Engine::Services{}};
    std::vector<Velbrook::TweenAnimation*> players;
    explicit Windows(int count) {
        for (int i = 0; i < count; ++i) {
            Engine::GameObject* window = rt.CreateObject("Window");
            window->AddComponent<Engine::CanvasGroup>();
            window->AddComponent<Engine::Image>();
            window->AddComponent<Engine::RectTransform>();
            Velbrook::TweenBase* tweens[] = {window->AddComponent<Velbrook::TweenCanvasGroup>(),
                                             window->AddComponent<Velbrook::TweenColor>(),
                                             window->AddComponent<Velbrook::TweenPosition>(),
                                             window->AddComponent<Velbrook::TweenScale>()};
            for (Velbrook::TweenBase* t : tweens) {
                t->target = window;
                t->startTime = 0.1f;
                t->animationTime = 0.3f;
            }
            auto* player = window->AddComponent<Velbrook::TweenAnimation>();
            // SetUp comes after the four tweens are attached and have their target and times, so
            // it meets a complete window.
            player->SetUp();
            players.push_back(player);
        }
        // One frame runs here, outside the measurement, so that first-frame work does not count
        // towards the timed frames.
        rt.Frame(1.0 / 60);
    }
};

void BM_TweenFrame(benchmark::State& state) {
    bool playing = state.range(1) != 0;
    Windows w(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // This restart pass lies inside the timed loop, so the playing case also pays for one
        // check per window and for the Play calls.
        if (playing)
            for (auto* p : w.players)
                if (!p->playing) p->Play(false);
        w.rt.Frame(1.0 / 60);
    }
    state.counters["windows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TweenFrame)->ArgNames({"windows", "playing"})->Args({20, 0})->Args({20, 1})->Unit(benchmark::kMicrosecond);

void BM_CurveEvaluate(benchmark::State& state) {
    Engine::AnimationCurve curve;
    // Keys are spread evenly over 0 to 1 with values alternating between 0 and 1: 8 keys stand at
    // 0, 1/7, 2/7 and so on. At least 2 keys are needed, as a single one would divide zero by
    // zero.
    for (int i = 0; i < state.range(0); ++i)
        curve.AddKey({static_cast<float>(i) / (state.range(0) - 1), static_cast<float>(i % 2), 1, -1});
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.Evaluate(t));
        // The time runs a little past 1 and then jumps back to -0.1, so reads before the first key
        // and after the last are measured too.
        t = t > 1 ? -0.1f : t + 0.013f;
    }
}
BENCHMARK(BM_CurveEvaluate)->ArgName("keys")->Arg(2)->Arg(8);

}  // namespace

BENCHMARK_MAIN();
