// The HUD and the bag window in the shipped game scene "game_01": the points counter, the level
// labels, the menu drawer, the edit pop-up, the filter overlay, the screenshot share, and the
// bag window's list, fill text and receive button behind the free-use gate. Controls are pressed
// as a player would, through the touch input and the real event system.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/services/ScriptedAdService.h"
#include "engine/ui/Canvas.h"
#include "field/CameraManager.h"
#include "field/PlayerControl.h"
#include "program/ScenarioSteps.h"
#include "tests/game/GameFixture.h"
#include "ui/BagMenu.h"
#include "ui/UIManager.h"

using Velbrook::BagMenu;
using Velbrook::CampType;
using Velbrook::GameManager;
using Velbrook::UIManager;

namespace {

constexpr double kFrame = 1.0 / 60;

std::string TempDir() {
    static int n = 0;
    auto dir = std::filesystem::temp_directory_path() / ("velbrook-hud-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// The share sheet as a test sees it.
struct RecordingShare final : Engine::ShareService {
    struct Shared {
        std::string text, url, path;
    };
    std::vector<Shared>* log;
    explicit RecordingShare(std::vector<Shared>* log) : log(log) {}
    void Share(const std::string& text, const std::string& url, const std::string& path) override { log->push_back({text, url, path}); }
};

// The game scene with a scripted video player, a profile folder of its own and a recorded share
// sheet; the record (if given) is stored before the scene starts.
struct Hud {
    GameTests::CountingPrefs* prefs = nullptr;
    Engine::ScriptedClock* clock = nullptr;
    Engine::ScriptedAdService* ads = nullptr;
    std::string dir = TempDir();
    std::vector<RecordingShare::Shared> shared;
    std::unique_ptr<Engine::Runtime> rt;
    std::unique_ptr<Engine::HeadlessFront> front;

    explicit Hud(const std::optional<Velbrook::PlayerData>& record = std::nullopt) {
        Engine::Services s;
        auto p = std::make_unique<GameTests::CountingPrefs>();
        prefs = p.get();
        GameTests::PastFirstStart(*p->inner);  // the first-start slides would cover the HUD
        s.preferences = std::move(p);
        auto c = std::make_unique<Engine::ScriptedClock>(GameTests::At("2026-05-01T10:00:00"));
        clock = c.get();
        s.clock = std::move(c);
        s.random = std::make_unique<Engine::Random>(1);
        auto a = std::make_unique<Engine::ScriptedAdService>();
        ads = a.get();
        s.ads = std::move(a);
        s.share = std::make_unique<RecordingShare>(&shared);
        s.dataDir = dir;
        rt = std::make_unique<Engine::Runtime>(std::move(s));
        front = std::make_unique<Engine::HeadlessFront>(*rt, clock);
        Velbrook::Content::Register(*rt);
        rt->resources().RegisterText("Master/ItemMaster", GameTests::TestItemTable());
        if (record) {
            Velbrook::LocalDataCreater store(*prefs->inner);
            EXPECT_TRUE(store.Save("savedata", *record));
        }
        rt->LoadSceneAsync("game_01", Engine::LoadSceneMode::Single);
        front->Step(kFrame);
        // The character would walk off and pick field items into the bag meanwhile; the bag's
        // contents here are the test's.
        rt->Find("Player")->GetComponent<Velbrook::PlayerControl>()->enabled = false;
    }
    ~Hud() {
        front.reset();
        rt.reset();
        std::filesystem::remove_all(dir);
    }

    GameManager& gm() { return *rt->FindObjectOfType<GameManager>(); }
    Velbrook::CampBace& building(CampType t) { return *gm().CampManager->GetCamp(t); }
    std::shared_ptr<Velbrook::PlayerData> Saved() {
        Velbrook::LocalDataCreater store(*prefs->inner);
        return store.Load<Velbrook::PlayerData>("savedata");
    }
    UIManager& ui() { return *gm().UIManager; }
    BagMenu& bag() { return *ui().bagMenu; }
    Velbrook::PlayerData& record() { return *gm().playerData; }
    void Frames(int n) { front->RunFrames(n, kFrame); }
    void Seconds(double s) { front->RunFor(s, kFrame); }
    void Click(const std::string& path) {
        auto clicked = Velbrook::Cli::Click(*rt, path, [this](int n) { Frames(n); });
        ASSERT_TRUE(clicked) << clicked.error();
    }
    std::string Counter() { return ui().matNum->text; }
    bool Active(const std::string& path) {
        auto found = Velbrook::Cli::FindUiElement(*rt, path);
        return static_cast<bool>(found);
    }
};

Velbrook::PlayerData WithPoints(int32_t points) {
    Velbrook::PlayerData p;
    p.gachaCount = 1;
    p.materialData = std::make_shared<Engine::List<std::shared_ptr<Velbrook::MaterialNumData>>>();
    p.materialData->Add(std::make_shared<Velbrook::MaterialNumData>(Velbrook::MaterialNumData{1, points}));
    return p;
}

void SpendPoints(GameManager& gm, int32_t n) {
    Engine::List<std::shared_ptr<Velbrook::MaterialNumData>> price;
    price.Add(std::make_shared<Velbrook::MaterialNumData>(Velbrook::MaterialNumData{1, n}));
    gm.RemoveMaterial(price);
}

// ------------------------------------------------------------------ points counter

// Guards against a counter that counts up from 0 to a saved total at start, or pops a gain for it.
TEST(HudCounter, TheFirstTotalShowsAtOnceGroupedInThreesWithoutAPop) {
    Hud h(WithPoints(1234567));
    h.Frames(1);
    EXPECT_EQ(h.Counter(), "1,234,567");
    EXPECT_EQ(h.ui().matEffectText->text, "");
    EXPECT_FALSE(h.ui().tweenMatEffect->playing);
}

// Guards against a wrong "#,0" format at the group edges, for negatives and at the top of int32.
TEST(HudCounter, PointsAreWrittenWithCommasBetweenGroupsOfThree) {
    const std::pair<int32_t, const char*> cases[] = {{0, "0"},           {7, "7"},
                                                     {999, "999"},       {1000, "1,000"},
                                                     {100000, "100,000"}, {1000000, "1,000,000"},
                                                     {-1234, "-1,234"},  {INT32_MAX, "2,147,483,647"},
                                                     {INT32_MIN, "-2,147,483,648"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(UIManager::FormatPoints(n), text) << n;
}

// Guards against a pop (or a slow run) for the first points of a fresh game.
TEST(HudCounter, AGainFromZeroShowsAtOnceWithoutThePop) {
    Hud h;
    h.Frames(1);
    EXPECT_EQ(h.Counter(), "0");
    h.gm().AddPoint(250);
    EXPECT_EQ(h.ui().matEffectText->text, "");
    EXPECT_FALSE(h.ui().tweenMatEffect->playing);
    h.Frames(1);
    EXPECT_EQ(h.Counter(), "250");
}

// Guards against a count-up that jumps, overshoots, stalls near the end or pops the wrong gain.
TEST(HudCounter, AGainOf1000Over1RunsUpBy101ThenSmallerStepsThenByOnes) {
    Hud h(WithPoints(1));
    h.Frames(1);
    ASSERT_EQ(h.Counter(), "1");
    h.gm().AddPoint(1000);
    EXPECT_EQ(h.ui().matEffectText->text, "+1000");
    EXPECT_TRUE(h.ui().tweenMatEffect->playing);
    EXPECT_TRUE(h.ui().materialGetAnimation->playing);
    std::vector<int32_t> steps;
    int32_t last = 1;
    for (int i = 0; i < 200 && last < 1001; ++i) {
        h.Frames(1);
        const int32_t now = h.ui().matCountCurrent;
        steps.push_back(now - last);
        last = now;
        ASSERT_EQ(h.Counter(), UIManager::FormatPoints(now));
    }
    ASSERT_EQ(last, 1001) << "the counter ends on the total";
    ASSERT_GE(steps.size(), 10u);
    EXPECT_EQ(steps[0], 101);
    EXPECT_LT(steps[1], 101);
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i], steps[i - 1]) << "step " << i;
    // The last nine points come one a frame.
    for (size_t i = steps.size() - 9; i < steps.size(); ++i) EXPECT_EQ(steps[i], 1) << "step " << i;
    h.Frames(5);
    EXPECT_EQ(h.Counter(), "1,001");
}

// Guards against a spend that counts down slowly or pops a negative gain.
TEST(HudCounter, ASpendDropsToTheNewTotalInTheNextFrameWithoutAPop) {
    Hud h(WithPoints(5000));
    h.Frames(1);
    SpendPoints(h.gm(), 3000);
    EXPECT_FALSE(h.ui().tweenMatEffect->playing);
    h.Frames(1);
    EXPECT_EQ(h.Counter(), "2,000");
}

// ------------------------------------------------------------------ drawer and menus

// Guards against a drawer that closes before its animation ends, or a button left hidden.
TEST(HudDrawer, TheMenuButtonOpensTheDrawerAndTheReturnButtonClosesItWhenItsAnimationEnds) {
    Hud h;
    h.Frames(1);
    EXPECT_TRUE(h.Active("drawer/menuButton"));
    EXPECT_FALSE(h.Active("drawer/menuContent")) << "the drawer starts closed";
    h.Click("drawer/menuButton");
    EXPECT_FALSE(h.Active("drawer/menuButton"));
    EXPECT_TRUE(h.Active("drawer/menuContent/bagButton"));
    h.Seconds(0.5);
    h.Click("drawer/menuContent/returnButton");
    EXPECT_TRUE(h.Active("drawer/menuContent")) << "still shown while it slides away";
    EXPECT_FALSE(h.Active("drawer/menuButton"));
    h.Seconds(0.5);
    EXPECT_FALSE(h.Active("drawer/menuContent"));
    EXPECT_TRUE(h.Active("drawer/menuButton"));
}

// Guards against two menus open at once, a button that only opens, and a return button that
// skips menus it thinks closed (their Close() also puts the camera back).
TEST(HudDrawer, MenuButtonsToggleTheirMenuCloseTheOthersAndReturnClosesEveryMenu) {
    Hud h;
    h.Frames(1);
    h.Click("drawer/menuButton");
    h.Seconds(0.5);
    h.Click("menuContent/bagButton");
    EXPECT_TRUE(h.bag().IsOpen());
    EXPECT_TRUE(h.ui().IsOpen(UIManager::Menu::Bag));
    h.Seconds(0.5);
    h.Click("menuContent/bagButton");
    EXPECT_TRUE(h.bag().IsOpen()) << "open until its closing animation ends";
    EXPECT_FALSE(h.bag().forceOpend);
    h.Seconds(0.5);
    EXPECT_FALSE(h.bag().IsOpen()) << "its own button closes it";

    for (const char* other : {"menuContent/collectionButton", "menuContent/campButton", "menuContent/gachaButton"}) {
        h.ui().OpenBag();
        h.Seconds(0.5);
        ASSERT_TRUE(h.bag().IsOpen());
        h.Click(other);
        h.Seconds(0.5);
        EXPECT_FALSE(h.bag().IsOpen()) << other << " closes the open bag";
    }

    // The bag is closed; the return button still calls its Close(), which ends a camera move.
    h.gm().CameraManager->SetMoveTarget({3, 8, 3});
    ASSERT_EQ(h.gm().CameraManager->state, Velbrook::CameraManager::State::Move);
    h.Click("menuContent/returnButton");
    EXPECT_EQ(h.gm().CameraManager->state, Velbrook::CameraManager::State::Normal);
}

// Guards against a drawer whose collection or lottery button opens nothing, leaves two menus open
// at once, or a return button that leaves one of them open.
TEST(HudDrawer, TheCollectionAndLotteryButtonsOpenTheirWindowsOneAtATime) {
    Hud h;
    h.Frames(1);
    ASSERT_TRUE(h.ui().collectionMenu && h.ui().gachaMenu) << "the HUD holds both windows";
    h.Click("drawer/menuButton");
    h.Seconds(0.5);
    h.Click("menuContent/collectionButton");
    h.Seconds(0.5);
    EXPECT_TRUE(h.ui().IsOpen(UIManager::Menu::Collection));
    h.Click("menuContent/gachaButton");
    h.Seconds(0.5);
    EXPECT_TRUE(h.ui().IsOpen(UIManager::Menu::Gacha));
    EXPECT_FALSE(h.ui().IsOpen(UIManager::Menu::Collection)) << "opening the lottery closed the book";
    h.Click("menuContent/collectionButton");
    h.Seconds(0.5);
    EXPECT_TRUE(h.ui().IsOpen(UIManager::Menu::Collection));
    EXPECT_FALSE(h.ui().IsOpen(UIManager::Menu::Gacha));
    h.Click("menuContent/returnButton");
    h.Seconds(0.5);
    for (auto m : {UIManager::Menu::Collection, UIManager::Menu::Camp, UIManager::Menu::Bag, UIManager::Menu::Gacha})
        EXPECT_FALSE(h.ui().IsOpen(m)) << static_cast<int>(m);
}

// ------------------------------------------------------------------ bag window

Velbrook::PlayerData WithBag(std::vector<std::pair<int, int>> entries, int32_t points = 100) {
    Velbrook::PlayerData p = WithPoints(points);
    p.bagData = std::make_shared<Engine::List<std::shared_ptr<Velbrook::ItemNumData>>>();
    for (auto [id, n] : entries) {
        auto row = std::make_shared<Velbrook::ItemMasterData>();
        row->itemID = id;
        row->itemName = Engine::String("item" + std::to_string(id));
        row->materialData = std::make_shared<Engine::List<std::shared_ptr<Velbrook::MaterialNumData>>>();
        row->materialData->Add(std::make_shared<Velbrook::MaterialNumData>(Velbrook::MaterialNumData{1, id}));
        p.bagData->Add(std::make_shared<Velbrook::ItemNumData>(Velbrook::ItemNumData{row, n}));
    }
    return p;
}

std::vector<std::string> RowTexts(Hud& h) {
    std::vector<std::string> out;
    Engine::Transform& list = h.bag().content->transform();
    for (int i = 0; i < list.childCount(); ++i) {
        Engine::GameObject* row = list.GetChild(i)->gameObject();
        if (row->activeSelf()) out.push_back(row->GetComponentInChildren<Engine::Text>(true)->text);
    }
    return out;
}

// Guards against a fill text that is unpadded or cut at three digits, rows out of bag order or
// without their pictures, and surplus rows left visible.
TEST(HudBag, TheListShowsTheBagInOrderWithPicturesAndTheFillAndHidesSurplusRows) {
    Hud h(WithBag({{3, 2}, {7, 1}}));
    h.building(CampType::Goods).level = 2;
    h.ui().OpenBag();
    h.Seconds(1.1);
    EXPECT_EQ(h.bag().countText->text, "003 / 009");
    EXPECT_EQ(RowTexts(h), (std::vector<std::string>{"item3 × 2", "item7 × 1"}));
    Engine::GameObject* first = h.bag().content->transform().GetChild(0)->gameObject();
    ASSERT_TRUE(first->GetComponentInChildren<Engine::Image>(true)->sprite);
    EXPECT_EQ(first->GetComponentInChildren<Engine::Image>(true)->sprite->name, "Item_3");
    EXPECT_TRUE(first->activeInHierarchy()) << "the rows are on the screen";

    // A bag of one entry with more than 999 items.
    h.record().bagData->Clear();
    h.gm().AddBag(12);
    (*h.record().bagData)[0]->num = 1234;
    h.bag().UpdateBag();
    EXPECT_EQ(h.bag().countText->text, "1234 / 009");
    EXPECT_EQ(RowTexts(h), (std::vector<std::string>{"item12 × 1234"}));
    EXPECT_EQ(h.bag().content->transform().childCount(), 2) << "rows are kept, the surplus hidden";
}

// Guards against a window that rebuilds at once on opening, or never again while open.
TEST(HudBag, AnOpenWindowRefreshesItsListWithinASecond) {
    Hud h(WithBag({{3, 1}}));
    h.ui().OpenBag();
    h.Seconds(1.1);
    ASSERT_EQ(RowTexts(h), (std::vector<std::string>{"item3 × 1"}));
    h.ui().OpenBag();  // closes
    h.Seconds(0.5);
    h.gm().AddBag(5);
    h.ui().OpenBag();
    h.Frames(2);
    EXPECT_EQ(RowTexts(h), (std::vector<std::string>{"item3 × 1"})) << "the last contents until the countdown ends";
    h.Seconds(1.0);
    EXPECT_EQ(RowTexts(h), (std::vector<std::string>{"item3 × 1", "item5 × 1"}));
}

// Guards against a receive button that asks for a video too early or too late, receives before
// the video has ended, or loses the receive after a skipped video.
TEST(HudBag, TheReceiveButtonPassesTheFreeUseGate) {
    struct Case {
        const char* name;
        int32_t openCount;
        bool ready;
        std::optional<Engine::ShowResult> video;  // how the video ends, when one is shown
        int32_t countAfter;
    };
    const Case cases[] = {
        {"10 with a video ready is free", 10, true, std::nullopt, 11},
        {"11 with a video ready waits for it", 11, true, Engine::ShowResult::Finished, 0},
        {"11 with a video skipped still receives", 11, true, Engine::ShowResult::Skipped, 0},
        {"11 with no video is free and counts on", 11, false, std::nullopt, 12},
        {"12 with a video ready waits for it", 12, true, Engine::ShowResult::Finished, 0},
        {"12 with no video is free and counts on", 12, false, std::nullopt, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Velbrook::PlayerData p = WithBag({{3, 2}});
        p.openCount = c.openCount;
        Hud h(p);
        h.ads->SetReady("video", c.ready);
        h.ui().OpenBag();
        h.Seconds(0.5);
        h.Click("windowObj/recvButton");
        if (c.video) {
            EXPECT_EQ(h.ads->shown(), std::vector<std::string>{"video"});
            EXPECT_EQ(h.record().bagData->Count(), 1) << "nothing received before the video ends";
            EXPECT_EQ(h.record().openCount, c.openCount);
            h.ui().OpenBag();  // the window closes meanwhile; the receive still comes
            ASSERT_TRUE(h.ads->Finish(*c.video));
            h.Frames(1);
        } else {
            EXPECT_TRUE(h.ads->shown().empty());
        }
        EXPECT_EQ(h.record().openCount, c.countAfter);
        EXPECT_EQ(h.record().bagData->Count(), 0);
        EXPECT_EQ(h.Saved()->openCount, c.countAfter) << "the count is saved";
    }
}

// Guards against a receive that leaves the bag, misses the collection, or a counter that jumps
// to the new total instead of running up with a pop of the gain.
TEST(HudBag, ReceivingMovesTheBagIntoTheCollectionAndTheCounterRunsUpToTheNewTotal) {
    Hud h(WithBag({{3, 2}, {7, 1}}, 100));
    h.Frames(1);
    ASSERT_EQ(h.Counter(), "100");
    h.Click("menuButton");
    h.Seconds(0.5);
    h.Click("menuContent/bagButton");
    h.Seconds(1.1);
    h.Click("windowObj/recvButton");
    EXPECT_EQ(h.record().bagData->Count(), 0);
    ASSERT_EQ(h.record().itemData->Count(), 2);
    EXPECT_EQ((*h.record().itemData)[0]->num, 2);
    EXPECT_EQ(h.gm().GetPoint(), 113);
    EXPECT_TRUE(RowTexts(h).empty()) << "the list is rebuilt at once";
    EXPECT_EQ(h.bag().countText->text, "000 / 007");
    EXPECT_EQ(h.ui().matEffectText->text, "+13") << "the whole gain: the counter has not moved within the press";
    EXPECT_NE(h.Counter(), "113") << "the counter runs up, it does not jump";
    h.Seconds(0.5);
    EXPECT_EQ(h.Counter(), "113");
}

// ------------------------------------------------------------------ levels, edit pop-up, filter

// Guards against level labels that show the saved levels only, or miss a level-up.
TEST(HudLevels, TheLabelsShowTheBuildingsLevelsAtStartAndAfterALevelUp) {
    Velbrook::PlayerData p = WithPoints(100000);
    Hud h(p);
    h.Frames(1);
    EXPECT_EQ(h.ui().chestLevel->text, "1");
    EXPECT_EQ(h.ui().bagLevel->text, "1");
    EXPECT_EQ(h.ui().oarLevel->text, "1");
    h.building(CampType::Goods).LevelUp();
    h.building(CampType::Goods).LevelUp();
    h.building(CampType::Oar).LevelUp();
    EXPECT_EQ(h.ui().bagLevel->text, "3");
    EXPECT_EQ(h.ui().oarLevel->text, "2");
    EXPECT_EQ(h.ui().chestLevel->text, "1");
    EXPECT_TRUE(h.ui().LevelUpAnimation->playing);

    // A restart shows the saved levels from the first frame.
    Hud again(*h.Saved());
    EXPECT_EQ(again.ui().bagLevel->text, "3");
    EXPECT_EQ(again.ui().oarLevel->text, "2");
}

// Guards against an edit pop-up that stays hidden, stays put, or stays after the edit.
TEST(HudEdit, ThePopUpShowsOverTheEditedBuildingAndHidesWhenTheEditEnds) {
    Hud h;
    h.Frames(1);
    EXPECT_FALSE(h.ui().campEditMenu->activeSelf());
    Velbrook::CampBace& chest = h.building(CampType::Chest);
    h.gm().CampManager->SetEditCamp(&chest);
    EXPECT_TRUE(h.ui().campEditMenu->activeSelf());
    h.Frames(1);
    Engine::Camera* cam = Engine::Camera::main();
    const Engine::Vector3 over = cam->WorldToScreenPoint(chest.transform().position() + Engine::Vector3{0, 3, 0});
    const Engine::Rect shown = h.ui().campEditMenu->GetComponent<Engine::RectTransform>()->ScreenRect();
    EXPECT_NEAR(shown.x + shown.width / 2, over.x, 1.0f) << "centred over the building";
    EXPECT_NEAR(shown.y, over.y, 1.0f) << "standing on the point above it";

    h.Click("campEditMenu/editMove");
    EXPECT_TRUE(h.ui().isMove);
    EXPECT_EQ(h.ui().editMove->color, (Engine::Color{0, 1, 0, 1}));
    h.Click("campEditMenu/editRotate");
    EXPECT_FALSE(h.ui().isMove);
    EXPECT_EQ(h.ui().editRotate->color, (Engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(h.ui().editMove->color, (Engine::Color{1, 1, 1, 1}));
    h.Click("campEditMenu/editMove");
    ASSERT_TRUE(h.ui().isMove);

    h.gm().CampManager->GetEditGroup()->EndEdit();
    EXPECT_FALSE(h.ui().campEditMenu->activeSelf());
    EXPECT_FALSE(h.ui().isMove);
}

// Guards against a filter overlay that never shows or never goes away.
TEST(HudFilter, TheOverlayShowsWhileTheViewsCentreIsOutsideTheOpenArea) {
    Hud h;
    h.Frames(1);
    EXPECT_FALSE(h.Active("GameHUD/filterObj")) << "hidden at creation";
    h.gm().CameraManager->SetMove({60, 14, 60});
    EXPECT_TRUE(h.Active("GameHUD/filterObj"));
    h.gm().CameraManager->SetMove({0, 14, -12});
    EXPECT_FALSE(h.Active("GameHUD/filterObj"));
}

// ------------------------------------------------------------------ share

// Guards against a share that hands over a missing or stale picture, or never ends.
TEST(HudShare, TheShareButtonWritesImagePngAndHandsItToTheShareSheet) {
    Hud h;
    h.Frames(1);
    const std::string path = (std::filesystem::path(h.dir) / "image.png").string();
    std::ofstream(path) << "stale";
    h.Click("GameHUD/shareButton");
    h.Frames(1);
    ASSERT_EQ(h.shared.size(), 1u);
    EXPECT_EQ(h.shared[0].text, "aaa");
    EXPECT_EQ(h.shared[0].url, "");
    EXPECT_EQ(h.shared[0].path, path);
    std::ifstream in(path, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG") << "the stale file was replaced by the capture";
}

// A capture that lands a few frames after it was asked for, as a slow device's would.
struct LateCapture final : Engine::ScreenCapture {
    std::string dir;
    int* frames;
    LateCapture(std::string dir, int* frames) : dir(std::move(dir)), frames(frames) {}
    void CaptureScreenshot(const std::string& file) override { pending = file; }
    void Land() { std::ofstream(std::filesystem::path(dir) / pending) << "late"; }
    std::string pending;
};

// Guards against a share that gives up, or hands over a path with nothing at it yet.
TEST(HudShare, TheShareWaitsFrameByFrameForTheCaptureToLand) {
    Hud h;
    h.Frames(1);
    int frames = 0;
    auto late = std::make_unique<LateCapture>(h.dir, &frames);
    LateCapture* capture = late.get();
    h.rt->SetCapture(std::move(late));
    h.ui().Share();
    EXPECT_EQ(capture->pending, "image.png");
    h.Frames(30);
    EXPECT_TRUE(h.shared.empty());
    capture->Land();
    h.Frames(1);
    ASSERT_EQ(h.shared.size(), 1u);
    EXPECT_EQ(h.shared[0].path, (std::filesystem::path(h.dir) / "image.png").string());
}

}  // namespace
