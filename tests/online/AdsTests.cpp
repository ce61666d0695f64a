// Rewarded videos in the shipped game scene "game_01": the free-use gate on the record's
// openCount with a scripted player, AdsShow's two calls, and the local player's full-screen
// video (its countdown, its end, its skip control clicked through the real event system, the
// touches it keeps from the field), with the --ads setting of the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/services/ScriptedAdService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Input.h"
#include "engine/ui/LocalAdService.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "field/ItemSprite.h"
#include "online/AdsShow.h"
#include "online/FreeUseGate.h"
#include "program/App.h"
#include "program/Options.h"
#include "tests/game/GameFixture.h"

using Engine::ShowResult;
using Velbrook::FreeUse;
using Velbrook::GameManager;

namespace {

constexpr double kFrame = 1.0 / 60;

// The game scene with a rewarded-video service of the test's choosing.
struct AdsGame {
    GameTests::CountingPrefs* prefs = nullptr;
    Engine::ScriptedClock* clock = nullptr;
    std::unique_ptr<Engine::Runtime> rt;
    std::unique_ptr<Engine::HeadlessFront> front;

    explicit AdsGame(std::unique_ptr<Engine::AdService> ads) {
        Engine::Services s;
        auto p = std::make_unique<GameTests::CountingPrefs>();
        prefs = p.get();
        s.preferences = std::move(p);
        auto c = std::make_unique<Engine::ScriptedClock>(GameTests::At("2026-05-01T10:00:00"));
        clock = c.get();
        s.clock = std::move(c);
        s.random = std::make_unique<Engine::Random>(1);
        s.ads = std::move(ads);
        rt = std::make_unique<Engine::Runtime>(std::move(s));
        front = std::make_unique<Engine::HeadlessFront>(*rt, clock);
        Velbrook::Content::Register(*rt);
        rt->resources().RegisterText("Master/ItemMaster", GameTests::TestItemTable());
        GameTests::PastFirstStart(*prefs->inner);
        rt->RegisterScene("elsewhere", [](Engine::Runtime&, Engine::Scene&) {});
        rt->LoadSceneAsync("game_01", Engine::LoadSceneMode::Single);
        front->Step(kFrame);
    }

    GameManager& gm() { return *rt->FindObjectOfType<GameManager>(); }
    Velbrook::PlayerData& record() { return *gm().playerData; }
    Velbrook::AdsShow& ads() { return *gm().AdsShow_; }
    int32_t SavedOpenCount() {
        Velbrook::LocalDataCreater store(*prefs->inner);
        auto saved = store.Load<Velbrook::PlayerData>("savedata");
        return saved ? saved->openCount : -1;
    }
    void Seconds(double s) { front->RunFor(s, kFrame); }
};

struct Scripted {
    Engine::ScriptedAdService* ads;
    AdsGame game;
    Scripted() : Scripted(std::make_unique<Engine::ScriptedAdService>()) {}

private:
    explicit Scripted(std::unique_ptr<Engine::ScriptedAdService> s) : ads(s.get()), game(std::move(s)) {}
};

struct Local {
    Engine::LocalAdService* ads;
    AdsGame game;
    explicit Local(Engine::LocalAdService::Settings settings = {.timeBase = Engine::RewardedVideoOverlay::TimeBase::Game})
        : Local(std::make_unique<Engine::LocalAdService>(settings)) {}

private:
    explicit Local(std::unique_ptr<Engine::LocalAdService> s) : ads(s.get()), game(std::move(s)) {}
};

// Guards against the gate's free path counting wrong or forgetting the save: an eleventh use
// asking for a video, a twelfth taken free without telling the caller that a video was due, a
// crafted count overflowing, a count changed but not stored.
TEST(FreeUseGate, UsesAreFreeUpToTenAndThenWaitForAReadyVideo) {
    struct Case {
        const char* name;
        int32_t openCount;
        bool ready;
        bool actsNow;
        FreeUse how;
        int32_t after;
    };
    const Case cases[] = {
        {"a count of 0 is free and counts one", 0, true, true, FreeUse::Counted, 1},
        {"a count of 10 is free and leaves 11", 10, true, true, FreeUse::Counted, 11},
        {"a count of 11 with a video ready waits for the video", 11, true, false, FreeUse::Counted, 11},
        {"a count of 11 with no video is free and leaves 12", 11, false, true, FreeUse::NoVideo, 12},
        {"a crafted top count with no video stays at the top", INT32_MAX, false, true, FreeUse::NoVideo, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scripted s;
        s.ads->SetReady("video", c.ready);
        s.game.record().openCount = c.openCount;
        const int savesBefore = s.game.prefs->saves;
        std::vector<FreeUse> acted;
        Velbrook::FreeUseGate(s.game.gm(), "video", [&](FreeUse how) { acted.push_back(how); });
        EXPECT_EQ(s.game.record().openCount, c.after);
        if (c.actsNow) {
            ASSERT_EQ(acted.size(), 1u);
            EXPECT_EQ(acted[0], c.how);
            EXPECT_TRUE(s.ads->shown().empty());
            EXPECT_EQ(s.game.prefs->saves, savesBefore + 1);
            EXPECT_EQ(s.game.SavedOpenCount(), c.after);
        } else {
            EXPECT_TRUE(acted.empty());
            EXPECT_EQ(s.ads->shown(), std::vector<std::string>{"video"});
            EXPECT_EQ(s.game.prefs->saves, savesBefore) << "nothing happens until the video ends";
        }
    }
}

// Guards against a reward that depends on how the video ended, against the action running
// inside the service's call instead of a later frame, and against the count not being reset
// (or not saved) after the video. Then the next ten uses are free again.
TEST(FreeUseGate, AVideoThatEndsInAnyWayResetsTheCountAndActsInALaterFrame) {
    for (ShowResult result : {ShowResult::Finished, ShowResult::Skipped, ShowResult::Failed}) {
        SCOPED_TRACE(Engine::ShowResultName(result));
        Scripted s;
        s.ads->SetReady("video2", true);
        s.game.record().openCount = 10;
        std::vector<FreeUse> acted;
        auto action = [&](FreeUse how) { acted.push_back(how); };
        Velbrook::FreeUseGate(s.game.gm(), "video2", action);  // the 11th: free
        ASSERT_EQ(acted.size(), 1u);
        Velbrook::FreeUseGate(s.game.gm(), "video2", action);  // the 12th asks for the video
        ASSERT_EQ(s.ads->WaitingCount(), 1u);
        s.game.front->Step(kFrame);
        EXPECT_EQ(acted.size(), 1u) << "the action waits for the video";
        ASSERT_TRUE(s.ads->Finish(result));
        EXPECT_EQ(acted.size(), 1u) << "completions arrive in a later frame, not inside the service";
        EXPECT_EQ(s.game.record().openCount, 11);
        s.game.front->Step(kFrame);
        ASSERT_EQ(acted.size(), 2u);
        EXPECT_EQ(acted[1], FreeUse::AfterVideo);
        EXPECT_EQ(s.game.record().openCount, 0);
        EXPECT_EQ(s.game.SavedOpenCount(), 0);
        Velbrook::FreeUseGate(s.game.gm(), "video2", action);
        EXPECT_EQ(acted.size(), 3u);
        EXPECT_EQ(s.game.record().openCount, 1);
    }
}

// Guards against a gate that acts (or counts) when the video it was told of is withdrawn before
// the show, and against an action run after its game scene has gone.
TEST(FreeUseGate, AWithdrawnVideoOrAGoneGameLeavesEverythingAsItWas) {
    {
        Scripted s;
        s.ads->ReadyForQueries("video", 1);  // ready for the gate's question, not for the show
        s.game.record().openCount = 11;
        const int savesBefore = s.game.prefs->saves;
        int acted = 0;
        Velbrook::FreeUseGate(s.game.gm(), "video", [&](FreeUse) { ++acted; });
        s.game.Seconds(1);
        EXPECT_EQ(acted, 0);
        EXPECT_EQ(s.game.record().openCount, 11);
        EXPECT_EQ(s.game.prefs->saves, savesBefore);
        EXPECT_TRUE(s.ads->shown().empty()) << "AdsShow asks again before it shows";
    }
    {
        Scripted s;
        s.ads->SetReady("video", true);
        s.game.record().openCount = 11;
        int acted = 0;
        Velbrook::FreeUseGate(s.game.gm(), "video", [&](FreeUse) { ++acted; });
        s.game.rt->LoadSceneAsync("elsewhere", Engine::LoadSceneMode::Single);
        s.game.Seconds(0.1);
        ASSERT_EQ(s.game.rt->FindObjectOfType<GameManager>(), nullptr);
        ASSERT_TRUE(s.ads->Finish(ShowResult::Finished));
        s.game.Seconds(0.1);
        EXPECT_EQ(acted, 0);
    }
}

// Guards against completions crossing over: actResult follows the latest request, but each
// show reports into the callback it was started with, and a show that was never started never
// reports.
TEST(AdsShow, EachShowCompletesIntoItsOwnCallback) {
    Scripted s;
    s.ads->SetReady("video", true);
    s.ads->SetReady("rewardedVideo", true);
    Velbrook::AdsShow& ads = s.game.ads();
    EXPECT_TRUE(ads.ShowReady("video"));
    EXPECT_FALSE(ads.ShowReady("video2"));
    std::vector<std::string> calls;
    ads.ShowRewardedAd([&](ShowResult r) { calls.push_back(std::string("first ") + Engine::ShowResultName(r)); }, "video");
    ads.ShowRewardedAd([&](ShowResult r) { calls.push_back(std::string("second ") + Engine::ShowResultName(r)); },
                       "rewardedVideo");
    ads.ShowRewardedAd([&](ShowResult r) { calls.push_back(std::string("third ") + Engine::ShowResultName(r)); }, "video2");
    ads.actResult(ShowResult::Finished);
    EXPECT_EQ(calls, std::vector<std::string>{"third Finished"}) << "actResult is the latest request's";
    calls.clear();
    EXPECT_EQ(s.ads->shown(), (std::vector<std::string>{"video", "rewardedVideo"}));
    ASSERT_TRUE(s.ads->Finish(ShowResult::Skipped, 1));
    ASSERT_TRUE(s.ads->Finish(ShowResult::Finished, 0));
    s.game.Seconds(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"second Skipped", "first Finished"}));
}

Engine::RewardedVideoOverlay* Overlay(Engine::Runtime& rt) {
    return rt.FindObjectOfType<Engine::RewardedVideoOverlay>();
}

Engine::Text* SkipLabel(Engine::Runtime& rt) {
    for (Engine::Text* t : rt.FindObjectsOfType<Engine::Text>())
        if (t->text == Engine::RewardedVideoOverlay::kSkipText) return t;
    return nullptr;
}

Engine::Vector2 CentreOf(const Engine::RectTransform& r) {
    const Engine::Rect s = r.ScreenRect();
    return {s.x + s.width / 2, s.y + s.height / 2};
}

void Click(AdsGame& g, Engine::Vector2 at) {
    Engine::Input::InjectPress(0, at);
    Engine::Input::InjectRelease(0, at);
    g.front->RunFrames(3, kFrame);  // press, release (the click), the completion drained
}

// Guards against a local video that does not cover the game, does not count down, ends early or
// never, reports more than once or inside the frame loop's step, or leaves its overlay behind.
TEST(LocalAds, TheVideoCoversTheGameCountsDownAndFinishesAfterItsTime) {
    Local l;
    Velbrook::AdsShow& ads = l.game.ads();
    ASSERT_TRUE(ads.ShowReady("video"));
    std::vector<ShowResult> results;
    ads.ShowRewardedAd([&](ShowResult r) { results.push_back(r); }, "video");
    Engine::RewardedVideoOverlay* overlay = Overlay(*l.game.rt);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->countdown->text, "5");
    for (Engine::Canvas* c : l.game.rt->FindObjectsOfType<Engine::Canvas>())
        if (c != overlay->GetComponent<Engine::Canvas>()) {
            EXPECT_LT(c->sortingOrder, Engine::RewardedVideoOverlay::kSortingOrder);
        }
    ASSERT_NE(SkipLabel(*l.game.rt), nullptr);
    EXPECT_FALSE(ads.ShowReady("video")) << "one video at a time";

    const double start = Engine::Time::time;
    l.game.Seconds(2.0);
    EXPECT_EQ(overlay->countdown->text, "3");
    while (Engine::Time::time - start < 4.9) l.game.front->Step(kFrame);
    EXPECT_EQ(overlay->countdown->text, "1");
    EXPECT_TRUE(results.empty());
    while (results.empty() && Engine::Time::time - start < 6) l.game.front->Step(kFrame);
    ASSERT_EQ(results, std::vector<ShowResult>{ShowResult::Finished});
    EXPECT_NEAR(Engine::Time::time - start, 5.0, 2 * kFrame);
    EXPECT_EQ(Overlay(*l.game.rt), nullptr);
    EXPECT_EQ(l.game.rt->Find(Engine::RewardedVideoOverlay::kRootName), nullptr);
    EXPECT_TRUE(ads.ShowReady("video"));
    l.game.Seconds(1);
    EXPECT_EQ(results.size(), 1u);
}

// Guards against a skip control that the event system cannot reach (no hit target, hidden under
// the backdrop, a handler on the wrong object), and a backdrop that skips too.
TEST(LocalAds, AClickOnSkipEndsTheVideoAsSkippedAndAClickBesideItDoesNot) {
    Local l;
    std::vector<ShowResult> results;
    l.game.ads().ShowRewardedAd([&](ShowResult r) { results.push_back(r); }, "video2");
    Engine::Text* label = SkipLabel(*l.game.rt);
    ASSERT_NE(label, nullptr);
    const Engine::Vector2 skip = CentreOf(*label->rectTransform());
    Click(l.game, {skip.x, skip.y + 300});
    EXPECT_TRUE(results.empty());
    EXPECT_NE(Overlay(*l.game.rt), nullptr);
    Click(l.game, skip);
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Skipped});
    EXPECT_EQ(Overlay(*l.game.rt), nullptr);
}

// Guards against touches reaching the world or the HUD under the video: a tap on a shown item
// must take nothing and a drag must not pan the camera while it shows; the same tap after the
// video takes the item, so the tap itself was aimed right.
TEST(LocalAds, WhileTheVideoShowsTheFieldTakesNoTouches) {
    Local l;
    Velbrook::ItemSprite* target = nullptr;
    Engine::Vector2 at;
    for (const auto& h : l.game.gm().ItemList) {
        if (!h || !h->IsEnable()) continue;
        const Engine::Vector3 p = h->transform().position();
        const Engine::Vector3 s = Engine::Camera::main()->WorldToScreenPoint({p.x, 0, p.z});
        // Clear of the skip control at the bottom and the countdown at the top.
        if (s.z > 0 && s.x > 50 && s.x < Engine::Screen::width() - 50 && s.y > 400 && s.y < Engine::Screen::height() - 200) {
            target = h.Get();
            at = {s.x, s.y};
            break;
        }
    }
    ASSERT_NE(target, nullptr) << "the first screen shows an item";
    std::vector<ShowResult> results;
    l.game.ads().ShowRewardedAd([&](ShowResult r) { results.push_back(r); }, "video");

    Click(l.game, at);
    EXPECT_EQ(l.game.record().itemData->Count(), 0) << "a tap under the video took an item";
    EXPECT_TRUE(target->IsEnable());
    const Engine::Vector3 camera = Engine::Camera::main()->transform().position();
    Engine::Input::InjectPress(0, {450, 900});
    Engine::Input::InjectMove(0, {450, 700});
    Engine::Input::InjectMove(0, {450, 500});
    Engine::Input::InjectRelease(0);
    l.game.Seconds(0.5);
    EXPECT_EQ(Engine::Camera::main()->transform().position(), camera) << "a drag under the video panned the camera";

    Click(l.game, CentreOf(*SkipLabel(*l.game.rt)->rectTransform()));
    ASSERT_EQ(results, std::vector<ShowResult>{ShowResult::Skipped});
    ASSERT_TRUE(target->IsEnable()) << "the character took the item meanwhile; pick another";
    Click(l.game, at);
    EXPECT_GT(l.game.record().itemData->Count(), 0) << "the same tap after the video takes the item";
}

// Guards against a second video stacking on the first, and a show of an unready placement or a
// video taken off the screen that never reports.
TEST(LocalAds, AShowWhileAVideoPlaysOfAnUnreadyPlacementOrCutShortFails) {
    Local l;
    l.ads->SetReady("rewardedVideo", false);
    std::vector<std::string> calls;
    auto note = [&](const char* who) { return [&calls, who](ShowResult r) { calls.push_back(std::string(who) + " " + Engine::ShowResultName(r)); }; };
    l.ads->Show("rewardedVideo", note("unready"));
    l.ads->Show("video", note("first"));
    l.ads->Show("video2", note("second"));
    EXPECT_TRUE(calls.empty()) << "a completion ran inside Show";
    l.game.front->Step(kFrame);
    EXPECT_EQ(calls, (std::vector<std::string>{"unready Failed", "second Failed"}));
    EXPECT_EQ(l.game.rt->FindObjectsOfType<Engine::RewardedVideoOverlay>().size(), 1u);
    EXPECT_EQ(l.ads->Showing()->placement, "video");
    calls.clear();
    l.game.rt->Destroy(l.ads->Showing()->gameObject());
    l.game.front->RunFrames(2, kFrame);
    EXPECT_EQ(calls, std::vector<std::string>{"first Failed"}) << "a video taken away reports once";
    EXPECT_TRUE(l.ads->IsReady("video"));
}

std::string TempProfile() {
    static int n = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("velbrook-ads-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::remove_all(dir);
    return dir.string();
}

// Guards against the --ads setting not reaching the program's ad service, or reaching only some
// placements: with none the game's gate lets every use through free, counting on.
TEST(LocalAds, TheAdsOptionSetsWhetherAnyPlacementIsReady) {
    for (const char* setting : {"ready", "none"}) {
        SCOPED_TRACE(setting);
        const bool ready = std::string(setting) == "ready";
        auto options = Velbrook::Cli::ParseOptions({"--ads", setting, "--scene", "game_01", "--data-dir", TempProfile()});
        ASSERT_TRUE(options) << options.error();
        auto app = Velbrook::Cli::App::Create(*options, /*scriptedClock=*/true);
        ASSERT_TRUE(app) << app.error();
        (*app)->front().RunFrames(2, kFrame);
        GameManager* gm = (*app)->runtime().FindObjectOfType<GameManager>();
        ASSERT_NE(gm, nullptr);
        ASSERT_TRUE(gm->AdsShow_);
        for (const char* placement : {"video", "video2", "rewardedVideo"})
            EXPECT_EQ(gm->AdsShow_->ShowReady(placement), ready) << placement;
        gm->PlayerSaveData()->openCount = 11;
        int acted = 0;
        Velbrook::FreeUseGate(*gm, "video", [&](FreeUse) { ++acted; });
        EXPECT_EQ(acted, ready ? 0 : 1);
        EXPECT_EQ(gm->PlayerSaveData()->openCount, ready ? 11 : 12);
        EXPECT_EQ(Overlay((*app)->runtime()) != nullptr, ready);
    }
}

}  // namespace
