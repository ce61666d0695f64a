// Scene loading: held activation, single mode with kept objects, find-by-type across scenes.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "tests/engine/Recorder.h"

using namespace Engine;
using namespace EngineTests;

namespace {
// Carries the name of the scene or step that made it, so a lookup by type shows whose objects are
// visible.
class Marker : public Behaviour<Marker> {
public:
    std::string where;
};

// The name is captured by value because the runtime keeps the builder and runs it at load time,
// when the caller's string may be gone.
Runtime::SceneBuilder MarkedScene(const std::string& where) {
    return [where](Runtime& r, Scene&) { r.CreateObject("m")->AddComponent<Marker>()->where = where; };
}
}  // namespace

TEST(Scenes, HeldActivationNeverReportsDoneAndNeverShows) {
    Runtime rt{Services{}};
    rt.RegisterScene("a", MarkedScene("a"));
    rt.RegisterScene("b", MarkedScene("b"));
    rt.LoadSceneAsync("a", LoadSceneMode::Single);
    rt.Frame(0.1);
    auto op = rt.LoadSceneAsync("b", LoadSceneMode::Single);
    // Has to be set before the next frame: a load that is allowed to activate would finish in it
    // and replace "a".
    op->allowSceneActivation = false;
    // Ten seconds of frames, far more than this load needs, so only the hold can be what keeps it
    // at 0.9.
    for (int i = 0; i < 100; ++i) rt.Frame(0.1);
    EXPECT_FALSE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_EQ(rt.GetSceneByName("b"), nullptr);
    EXPECT_EQ(rt.FindObjectOfType<Marker>()->where, "a");
    op->allowSceneActivation = true;
    // One frame is enough once the hold is lifted: "b" is shown and "a" is removed within it.
    rt.Frame(0.1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(rt.GetSceneByName("a"), nullptr);
    EXPECT_EQ(rt.FindObjectOfType<Marker>()->where, "b");
}

TEST(Scenes, SingleModeReplacesTheSceneButKeepsSurvivingObjects) {
    auto calls = std::make_shared<std::vector<std::string>>();
    Runtime rt{Services{}};
    rt.RegisterScene("a", [&](Runtime& r, Scene&) {
        AddRecorder(r.CreateObject("plain"), calls, "plain");
        GameObject* kept = r.CreateObject("kept");
        AddRecorder(kept, calls, "kept");
        AddRecorder(r.CreateObject("keptChild", &kept->transform()), calls, "keptChild");
    });
    rt.RegisterScene("b", MarkedScene("b"));
    rt.LoadSceneAsync("a", LoadSceneMode::Single);
    rt.Frame(0.1);
    // Called while "a" is showing and before the frame that swaps the scenes. Only the parent is
    // passed, and its child survives along with it.
    rt.DontDestroyOnLoad(rt.Find("kept"));
    rt.LoadSceneAsync("b", LoadSceneMode::Single);
    // Drops the create, start and update calls of the first frame, so that index 0 below is the
    // first call made during the swap.
    calls->clear();
    rt.Frame(0.1);
    EXPECT_EQ(rt.Find("plain"), nullptr);
    ASSERT_NE(rt.Find("kept"), nullptr);
    EXPECT_NE(rt.Find("keptChild"), nullptr);
    // The old scene's objects are destroyed before the surviving ones get their update in the same
    // frame.
    EXPECT_EQ((*calls)[0], "plain.destroy");
    EXPECT_EQ(std::count(calls->begin(), calls->end(), "kept.destroy"), 0);
    EXPECT_EQ(std::count(calls->begin(), calls->end(), "kept.update"), 1);
}

TEST(Scenes, FindByTypeAfterASceneChangeFindsTheNewScenesComponent) {
    Runtime rt{Services{}};
    rt.RegisterScene("a", MarkedScene("a"));
    rt.RegisterScene("b", MarkedScene("b"));
    rt.LoadSceneAsync("a", LoadSceneMode::Single);
    rt.Frame(0.1);
    // Held as a handle and not as a pointer, because it is tested after its component has been
    // destroyed.
    Handle<Marker> first = rt.FindObjectOfType<Marker>();
    rt.LoadSceneAsync("b", LoadSceneMode::Single);
    rt.Frame(0.1);
    EXPECT_FALSE(first);
    ASSERT_NE(rt.FindObjectOfType<Marker>(), nullptr);
    // A lookup that remembered its earlier result would still give the component of "a".
    EXPECT_EQ(rt.FindObjectOfType<Marker>()->where, "b");
    // Additive keeps both; an unload removes one.
    auto add = rt.LoadSceneAsync("a", LoadSceneMode::Additive);
    rt.Frame(0.1);
    EXPECT_EQ(rt.FindObjectsOfType<Marker>().size(), 2u);
    auto unload = rt.UnloadSceneAsync("b");
    // The unload is carried out by the frame, and its operation reports done afterwards. The
    // marker that remains is the one from the newly added "a".
    rt.Frame(0.1);
    EXPECT_TRUE(unload->isDone);
    ASSERT_EQ(rt.FindObjectsOfType<Marker>().size(), 1u);
    EXPECT_EQ(rt.FindObjectOfType<Marker>()->where, "a");
}

TEST(Scenes, ALoadTakesItsLoadTimeInRealSecondsAndAnUnknownNameIsRefused) {
    Runtime rt{Services{}};
    rt.RegisterScene("slow", MarkedScene("slow"));
    rt.SetSceneLoadTime("slow", 2.0);
    Time::timeScale = 0;  // loading runs on real time
    auto op = rt.LoadSceneAsync("slow", LoadSceneMode::Single);
    int frames = 0;
    // The bound makes a load that never finishes fail the count below instead of hanging the test.
    while (!op->isDone && frames < 1000) {
        rt.Frame(0.1);
        ++frames;
    }
    // 2.0 seconds at 0.1 a frame. Were loading to follow game time, the scale of 0 would keep it
    // waiting up to the bound.
    EXPECT_EQ(frames, 20);
    LogCapture log;
    // A refused load gives a null operation, so callers have to check the result before using it.
    // The logged error carries the unknown name.
    EXPECT_EQ(rt.LoadSceneAsync("nowhere", LoadSceneMode::Single), nullptr);
    EXPECT_TRUE(log.Contains("nowhere", LogLevel::Error));
}

// A scene built in steps: held back, one step a frame with the progress rising by each step's
// weight from 0.5 to 0.9 and the objects of every step in the scene once shown, in build order;
// allowed, the whole build in one frame. Guards against a loading bar that jumps or lies, and
// against steps that run after activation or put their objects into the showing scene.
TEST(Scenes, AHeldBackLoadBuildsOneStepAFrameAndReportsItsProgress) {
    std::vector<std::string> built;
    auto stepped = [&built](Runtime& r, Scene& s) {
        r.CreateObject("base");
        built.push_back("base");
        // Steps run after this loop has ended, so each one takes its own copy of the name pointer.
        // The runtime and the list are captured by reference and must outlive the load.
        for (const char* name : {"one", "two", "three"})
            s.AddLoadStep([&r, &built, name] {
                r.CreateObject(name)->AddComponent<Marker>()->where = name;
                built.push_back(name);
            }, name == std::string("three") ? 2.0f : 1.0f);
    };
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "held back" : "allowed");
        built.clear();
        // Each pass gets a new runtime, so the second one does not find scenes or objects left by
        // the first.
        Runtime rt{Services{}};
        rt.RegisterScene("a", MarkedScene("a"));
        rt.RegisterScene("b", stepped);
        rt.LoadSceneAsync("a", LoadSceneMode::Single);
        rt.Frame(0.1);
        auto op = rt.LoadSceneAsync("b", LoadSceneMode::Single);
        op->allowSceneActivation = !held;
        EXPECT_FLOAT_EQ(op->progress, 0.0f);
        if (held) {
            // Weights 1, 1, 2: a quarter, a half, all of the room between 0.5 and 0.9.
            for (float expected : {0.6f, 0.7f, 0.9f, 0.9f}) {
                // The bar goes 0.5 + 0.4 * 1/4 = 0.6, then 0.5 + 0.4 * 2/4 = 0.7, then 0.5 + 0.4 *
                // 4/4 = 0.9. The fourth frame has no step left to run and stays at 0.9.
                rt.Frame(0.1);
                EXPECT_FLOAT_EQ(op->progress, expected) << built.size();
                EXPECT_FALSE(op->isDone);
                EXPECT_EQ(rt.GetSceneByName("b"), nullptr);
                EXPECT_EQ(rt.FindObjectOfType<Marker>()->where, "a") << "a step's object showed before the scene";
            }
            op->allowSceneActivation = true;
        }
        // When held, all steps are already built and this frame only activates. When allowed, it
        // runs all three steps and the activation.
        rt.Frame(0.1);
        EXPECT_TRUE(op->isDone);
        EXPECT_EQ(built, (std::vector<std::string>{"base", "one", "two", "three"}));
        Scene* b = rt.GetSceneByName("b");
        ASSERT_NE(b, nullptr);
        // The list of built names only proves that the steps ran. The roots prove that their
        // objects went into "b" although "a" was showing at the time.
        std::vector<std::string> roots;
        for (GameObject* o : b->GetRootGameObjects()) roots.push_back(o->name);
        EXPECT_EQ(roots, (std::vector<std::string>{"base", "one", "two", "three"}));
        EXPECT_EQ(rt.GetSceneByName("a"), nullptr);
    }
}

// Allowing activation part-way through a held-back build finishes the build in that frame.
TEST(Scenes, AllowingActivationMidBuildRunsTheRestAtOnce) {
    Runtime rt{Services{}};
    int steps = 0;
    rt.RegisterScene("b", [&steps](Runtime&, Scene& s) {
        // The steps are given no weight here, as this test looks only at how many have run.
        for (int i = 0; i < 5; ++i) s.AddLoadStep([&steps] { ++steps; });
    });
    auto op = rt.LoadSceneAsync("b", LoadSceneMode::Single);
    op->allowSceneActivation = false;
    rt.Frame(0.1);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(op->isDone);
    op->allowSceneActivation = true;
    // The four remaining steps and the activation share this frame, so the scene is never shown
    // with part of its build missing.
    rt.Frame(0.1);
    EXPECT_EQ(steps, 5);
    EXPECT_TRUE(op->isDone);
    EXPECT_NE(rt.GetSceneByName("b"), nullptr);
}
