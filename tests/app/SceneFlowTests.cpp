// The start-up flow through the real content: start-up scene -> "title" -> "game_01", the
// title's hold in real time, and the scene manager's and singletons' rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "app/SceneManager.h"
#include "app/TitleScene.h"
#include "program/App.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/MasterManager.h"

using namespace Velbrook;
using Engine::Time;

namespace {

std::string TempProfile() {
    static int n = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("velbrook-flow-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::remove_all(dir);
    return dir.string();
}

struct FlowTimes {
    double title = -1, game = -1;
};

// Runs the app from the start-up scene and notes the real time at which each scene was first shown.
FlowTimes RunFlow(double timeScale, double gameLoadSeconds) {
    Cli::Options options;
    options.dataDir = TempProfile();
    auto app = Cli::App::Create(options, true);
    EXPECT_TRUE(app) << (app ? "" : app.error());
    Engine::Runtime& rt = (*app)->runtime();
    rt.SetSceneLoadTime("game_01", gameLoadSeconds);
    Time::timeScale = timeScale;
    FlowTimes t;
    for (int i = 0; i < 60 * 30 && t.game < 0; ++i) {
        (*app)->front().Step(1.0 / 60);
        if (t.title < 0 && rt.GetSceneByName("title")) t.title = Time::realtimeSinceStartup;
        if (rt.GetSceneByName("game_01")) {
            t.game = Time::realtimeSinceStartup;
            EXPECT_EQ(rt.GetSceneByName("title"), nullptr) << "the game scene replaces the title";
        }
    }
    std::filesystem::remove_all(options.dataDir);
    return t;
}

}  // namespace

// The hold is 7 s of real time whatever the time scale, and longer when loading takes longer.
TEST(StartupFlow, TheTitleHoldsForSevenRealSecondsOrUntilTheGameSceneHasLoaded) {
    struct Case {
        double timeScale, loadSeconds, expectedHold;
    } cases[] = {{1.0, 0.0, 7.0}, {0.25, 0.0, 7.0}, {0.0, 0.0, 7.0}, {3.0, 0.0, 7.0}, {1.0, 1.0, 7.0}, {1.0, 10.0, 10.0}};
    for (const auto& c : cases) {
        FlowTimes t = RunFlow(c.timeScale, c.loadSeconds);
        ASSERT_GE(t.title, 0) << c.timeScale;
        ASSERT_GE(t.game, 0) << c.timeScale;
        double hold = t.game - t.title;
        EXPECT_GE(hold, c.expectedHold - 1e-9) << "scale " << c.timeScale << " load " << c.loadSeconds;
        EXPECT_LE(hold, c.expectedHold + 2.5 / 60) << "scale " << c.timeScale << " load " << c.loadSeconds;
    }
}

// The title's loading bar follows the game scene's build: it starts empty, fills in steps (never
// going back) while the build runs one step a frame, is full and says so before the hold ends,
// and the game scene then replaces the title. Guards against a bar on a timer, one that never
// fills, or one left behind by the title.
TEST(StartupFlow, TheTitlesLoadingBarFollowsTheGameScenesBuild) {
    Cli::Options options;
    options.dataDir = TempProfile();
    auto app = Cli::App::Create(options, true);
    ASSERT_TRUE(app) << app.error();
    Engine::Runtime& rt = (*app)->runtime();
    (*app)->front().RunUntil([&] { return rt.GetSceneByName("title") != nullptr; }, 60, 1.0 / 60);
    Engine::Handle<TitleScene> title(rt.FindObjectOfType<TitleScene>());
    ASSERT_TRUE(title);
    ASSERT_TRUE(title->loadingFill) << "the title has no loading bar";
    ASSERT_TRUE(title->loadingText);
    std::vector<float> shown;  // the fill's width, a share of its track, frame by frame
    std::string fullText;
    while (rt.GetSceneByName("game_01") == nullptr && shown.size() < 60 * 10) {
        (*app)->front().Step(1.0 / 60);
        if (!title || !title->loadingFill) break;  // the title is gone
        shown.push_back(title->loadingFill->anchorMax.x);
        if (shown.back() >= 1 && fullText.empty()) fullText = title->loadingText->text;
    }
    ASSERT_NE(rt.GetSceneByName("game_01"), nullptr);
    EXPECT_EQ(rt.GetSceneByName("title"), nullptr);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_LT(shown.front(), 1.0f) << "full from the first frame";
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "the bar went back";
    std::set<float> steps(shown.begin(), shown.end());
    EXPECT_GE(steps.size(), 4u) << "the bar jumped instead of following the build's steps";
    EXPECT_FLOAT_EQ(shown.back(), 1.0f);
    EXPECT_EQ(fullText, "じゅんびOK");
    EXPECT_FALSE(title) << "the title outlived its scene";
    std::filesystem::remove_all(options.dataDir);
}

TEST(StartupFlow, TheGameSceneReadsNoMasterTableUntilItsGameManagerExists) {
    Cli::Options options;
    options.dataDir = TempProfile();
    auto app = Cli::App::Create(options, true);
    ASSERT_TRUE(app);
    (*app)->front().RunUntil([&] { return (*app)->runtime().GetSceneByName("game_01") != nullptr; }, 60 * 20, 1.0 / 60);
    auto* master = (*app)->runtime().FindObjectOfType<MasterManager>();
    ASSERT_NE(master, nullptr);
    ASSERT_TRUE(master->MaterialMaster);
    EXPECT_EQ(master->MaterialMaster->materialMasterList[0]->materialName, "ポイント");
    std::filesystem::remove_all(options.dataDir);
}

namespace {
struct Probe : Engine::Behaviour<Probe> {};

// A runtime with the scene manager in scene "a" and "b".
struct ManagerFixture {
    Engine::Runtime rt{Engine::Services{}};
    ManagerFixture() {
        for (const char* name : {"a", "b"})
            rt.RegisterScene(name, [](Engine::Runtime& r, Engine::Scene& s) {
                r.CreateObject(s.name)->AddComponent<SceneManager>();
            });
        rt.LoadSceneAsync("a", Engine::LoadSceneMode::Single);
        rt.Frame(0.1);
    }
};
}  // namespace

TEST(SceneManager, HeldPreloadsNeverCallBackAndEmptyUnloadsDoNothing) {
    ManagerFixture f;
    SceneManager* sm = SceneManager::Instance();
    ASSERT_NE(sm, nullptr);
    int called = 0;
    auto op = sm->PreLoadScene("b", [&] { ++called; }, Engine::LoadSceneMode::Additive);
    ASSERT_NE(op, nullptr);
    sm->UnloadScene("", [&] { called += 100; });
    for (int i = 0; i < 50; ++i) f.rt.Frame(0.1);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(f.rt.GetSceneByName("b"), nullptr);
    op->allowSceneActivation = true;
    f.rt.Frame(0.1);  // activated
    f.rt.Frame(0.1);  // the waiting routine sees it done
    EXPECT_EQ(called, 1);
    EXPECT_NE(f.rt.GetSceneByName("b"), nullptr);
    sm->UnloadScene("b", [&] { called += 10; });
    f.rt.Frame(0.1);
    f.rt.Frame(0.1);
    EXPECT_EQ(called, 11);
    EXPECT_EQ(f.rt.GetSceneByName("b"), nullptr);
}

// The waiting routine belongs to the scene manager that started it: replaced with its scene, it
// never calls back.
TEST(SceneManager, ALoadThatReplacesTheCallersSceneNeverCallsBack) {
    ManagerFixture f;
    int called = 0;
    SceneManager::Instance()->LoadScene("b", [&] { ++called; }, Engine::LoadSceneMode::Single);
    for (int i = 0; i < 5; ++i) f.rt.Frame(0.1);
    EXPECT_NE(f.rt.GetSceneByName("b"), nullptr);
    EXPECT_EQ(called, 0);
}

TEST(Singleton, FindsTheNewSceneInstanceAfterAReplaceAndLogsWhenThereIsNone) {
    ManagerFixture f;
    SceneManager* first = SceneManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name, "a");
    // A second instance does not change the answer while the first lives.
    f.rt.LoadSceneAsync("b", Engine::LoadSceneMode::Additive);
    f.rt.Frame(0.1);
    EXPECT_EQ(SceneManager::Instance(), first);
    f.rt.UnloadSceneAsync("a");
    f.rt.Frame(0.1);
    SceneManager* second = SceneManager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->gameObject()->name, "b");

    Engine::LogCapture log;
    struct Missing : Singleton<Missing> {};
    EXPECT_EQ(Missing::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("An instance of Missing is needed in the scene, but there is none.", Engine::LogLevel::Error));
}
