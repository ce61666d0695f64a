// The lottery window in the shipped game scene "game_01": the draw button pressed through the
// real event system hands every banked draw to the field's lottery machine, offers a rewarded
// video (a scripted player) when none is banked, and tells the player when no video is ready;
// its label follows the bank every frame; opening it frames the machine with the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/services/ScriptedAdService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "field/CameraManager.h"
#include "field/FieldObject.h"
#include "field/ItemSprite.h"
#include "tests/game/GameFixture.h"
#include "ui/CommonDialog.h"
#include "ui/UIManager.h"
#include "ui/GachaMenu.h"

using Engine::ShowResult;
using Velbrook::CameraManager;
using Velbrook::FieldObject;
using Velbrook::GachaMenu;

namespace {

constexpr double kFrame = 1.0 / 60;
const char* const kVideoOffer = "動画をみてもう一度";

// The game scene after its first frame, with a scripted rewarded-video player.
struct Lottery {
    Engine::ScriptedAdService* ads = nullptr;
    std::unique_ptr<Engine::Runtime> rt;
    std::unique_ptr<Engine::HeadlessFront> front;

    Lottery() {
        Engine::Services s;
        auto prefs = std::make_unique<GameTests::CountingPrefs>();
        GameTests::PastFirstStart(*prefs->inner);  // the first-start slides would cover the field
        s.preferences = std::move(prefs);
        auto clock = std::make_unique<Engine::ScriptedClock>(GameTests::At("2026-05-01T10:00:00"));
        Engine::ScriptedClock* c = clock.get();
        s.clock = std::move(clock);
        s.random = std::make_unique<Engine::Random>(1);
        auto scripted = std::make_unique<Engine::ScriptedAdService>();
        ads = scripted.get();
        s.ads = std::move(scripted);
        rt = std::make_unique<Engine::Runtime>(std::move(s));
        front = std::make_unique<Engine::HeadlessFront>(*rt, c);
        Velbrook::Content::Register(*rt);
        rt->resources().RegisterText("Master/ItemMaster", GameTests::TestItemTable());
        rt->LoadSceneAsync("game_01", Engine::LoadSceneMode::Single);
        front->Step(kFrame);
    }

    GachaMenu& menu() { return *rt->FindObjectOfType<GachaMenu>(); }
    FieldObject& machine() { return *menu().gachaObj; }
    Velbrook::GameManager& gm() { return *rt->FindObjectOfType<Velbrook::GameManager>(); }
    int32_t& bank() { return gm().playerData->gachaCount; }
    CameraManager& camera() { return *gm().CameraManager; }
    Engine::Vector3 cameraAt() { return camera().Camera()->transform().position(); }
    const std::string& label() { return menu().buttonText->text; }
    Engine::Vector2 ButtonCentre() {
        const Engine::Rect r = menu().gachaButton->rectTransform()->ScreenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    // The name of what a touch at the point reaches first.
    std::string TopHitAt(Engine::Vector2 at) {
        Engine::PointerEventData data;
        data.position = at;
        std::vector<Engine::RaycastResult> hits;
        Engine::EventSystem::current()->RaycastAll(data, hits);
        return hits.empty() ? "" : hits.front().gameObject->name;
    }

    // Opens the window and lets its animation end, so the button stands where it stays.
    void OpenWindow() {
        menu().Open();
        front->RunFor(0.5, kFrame);
    }
    // A finger down and up on the draw button, as a player's touch: whatever lies on top there
    // gets it.
    void PressButton() {
        const Engine::Vector2 at = ButtonCentre();
        Engine::Input::InjectPress(0, at);
        front->Step(kFrame);
        Engine::Input::InjectRelease(0, at);
        front->Step(kFrame);
    }
    // Keeps the machine resting (as after a play) so that it takes none of its pending plays.
    void MachineResting(int32_t pending) {
        machine().state = FieldObject::State::Recast;
        machine().recastTime = 1000;
        machine().playCount = pending;
    }
};

// The log lines written while it lives.
struct LogCapture {
    std::vector<std::string> lines;
    int id;
    LogCapture() : id(Engine::Log::AddSink([this](const Engine::LogLine& l) { lines.push_back(l.text); })) {}
    ~LogCapture() { Engine::Log::RemoveSink(id); }
    int Count(const std::string& text) const { return static_cast<int>(std::count(lines.begin(), lines.end(), text)); }
};

}  // namespace

// Guards against a window that shows at start, opens without its decoration, is not hidden once
// its closing animation ends, or sits on a canvas that is not scaled from the 900 x 1600 design
// over the letterboxed camera picture.
TEST(GachaMenu, IsHiddenAtStartOpensWithItsDecorationAndHidesAfterClosing) {
    Lottery g;
    GachaMenu& menu = g.menu();
    EXPECT_FALSE(menu.IsOpen());
    EXPECT_FALSE(menu.windowObj->activeSelf());
    EXPECT_FALSE(menu.lineObj->activeSelf());
    auto* canvas = menu.GetComponent<Engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->worldCamera.Get(), g.camera().Camera());
    ASSERT_NE(menu.GetComponent<Engine::CanvasScaler>(), nullptr);
    EXPECT_EQ(menu.GetComponent<Engine::CanvasScaler>()->referenceResolution, (Engine::Vector2{900, 1600}));

    menu.Open();
    EXPECT_TRUE(menu.IsOpen());
    EXPECT_TRUE(menu.lineObj->activeSelf());
    EXPECT_TRUE(menu.openAnime->playing);
    g.front->RunFor(0.5, kFrame);
    EXPECT_FALSE(menu.openAnime->playing);

    menu.Close();
    EXPECT_TRUE(menu.IsOpen()) << "hidden only when the closing animation has ended";
    EXPECT_TRUE(menu.openAnime->playing);
    EXPECT_TRUE(menu.openAnime->reverse);
    g.front->RunFor(0.5, kFrame);
    EXPECT_FALSE(menu.IsOpen());
    EXPECT_FALSE(menu.lineObj->activeSelf());
    menu.Close();  // closing a closed window changes nothing
    g.front->Step(kFrame);
    EXPECT_FALSE(menu.IsOpen());
    EXPECT_FALSE(menu.openAnime->playing);
}

// Guards against an opening that leaves the machine out of sight or behind the window, that
// moves the camera only on the first opening, or that takes the camera away from an edit or an
// eased move.
TEST(GachaMenu, OpeningPutsTheCameraWhereItFramesTheMachineAboveTheWindowOnlyInTheNormalState) {
    Lottery g;
    GachaMenu& menu = g.menu();
    g.OpenWindow();
    EXPECT_EQ(g.cameraAt(), menu.gachaPos);
    const Engine::Camera& cam = *g.camera().Camera();
    const Engine::Vector3 machineMiddle = g.machine().transform().position() + Engine::Vector3{0, 1, 0};
    const Engine::Vector3 seen = cam.WorldToViewportPoint(machineMiddle);
    EXPECT_GT(seen.z, 0) << "in front of the camera";
    EXPECT_NEAR(seen.x, 0.5f, 0.05f);
    EXPECT_LT(seen.y, 0.9f);
    const Engine::Rect window = menu.windowObj->GetComponent<Engine::RectTransform>()->ScreenRect();
    EXPECT_GT(cam.WorldToScreenPoint(machineMiddle).y, window.y + window.height + 100) << "clear above the window";

    // Opening the open window again still brings the camera back.
    g.camera().Camera()->transform().SetPosition({10, 16, -20});
    menu.Open();
    EXPECT_EQ(g.cameraAt(), menu.gachaPos);
    menu.Close();
    g.front->RunFor(0.5, kFrame);

    for (auto state : {CameraManager::State::Move, CameraManager::State::EditMove, CameraManager::State::Edit}) {
        SCOPED_TRACE(static_cast<int>(state));
        const Engine::Vector3 before{3, 14, -12};
        g.camera().Camera()->transform().SetPosition(before);
        g.camera().state = state;
        menu.Open();
        EXPECT_TRUE(menu.IsOpen());
        EXPECT_EQ(g.cameraAt(), before);
        menu.Close();
        g.camera().SetNormal();
        g.front->RunFor(0.5, kFrame);
    }
}

// Guards against a label that lags the bank, is refreshed only while the window is open, or
// writes the count in another form than "ガチャ", a line break, "×" and the plain number.
TEST(GachaMenu, TheButtonLabelFollowsTheBankEveryFrameOpenOrNot) {
    Lottery g;
    struct Case {
        int32_t bank;
        const char* label;
    } cases[] = {{0, "動画をみてもう一度"}, {1, "ガチャ\n×1"}, {5, "ガチャ\n×5"}, {0, "動画をみてもう一度"}};
    for (bool open : {false, true}) {
        if (open) g.OpenWindow();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.bank) + (open ? " open" : " closed"));
            g.bank() = c.bank;
            g.front->Step(kFrame);
            EXPECT_EQ(g.label(), c.label);
        }
    }
    g.bank() = 3;
    g.front->Step(kFrame);
    EXPECT_EQ(g.menu().buttonText->Layout().lines.size(), 2u) << "the count stands on its own line";
}

// Guards against a press that hands over one draw per press, adds the draws to the plays the
// machine still has pending instead of replacing them, leaves draws in the bank, waits for the
// machine to be idle, or asks for a video while draws are banked.
TEST(GachaMenu, APressHandsEveryBankedDrawToTheMachineReplacingItsPendingPlays) {
    struct Case {
        const char* name;
        int32_t bank;
        int32_t pending;
    } cases[] = {
        {"five banked", 5, 0},
        {"two banked over three pending", 2, 3},
        {"one banked over four pending", 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lottery g;
        g.ads->SetReady(GachaMenu::kPlacement, true);
        g.OpenWindow();
        g.bank() = c.bank;
        g.MachineResting(c.pending);
        g.front->Step(kFrame);
        g.PressButton();
        EXPECT_EQ(g.machine().playCount, c.bank);
        EXPECT_EQ(g.bank(), 0);
        EXPECT_TRUE(g.ads->shown().empty());
        g.front->Step(kFrame);
        EXPECT_EQ(g.label(), kVideoOffer);
    }
}

// Guards against draws handed over but never played, played all at once, or played without
// dropping their items where the player can take them.
TEST(GachaMenu, TheMachinePlaysTheHandedDrawsOneAfterTheOtherDroppingItems) {
    Lottery g;
    g.OpenWindow();
    FieldObject& machine = g.machine();
    ASSERT_EQ(machine.state, FieldObject::State::Idle);
    g.bank() = 5;
    const size_t itemsBefore = g.gm().ItemList.size();
    g.PressButton();
    std::vector<double> playStarts;
    auto last = machine.state;
    const double start = Engine::Time::time;
    while (Engine::Time::time - start < 5 * machine.recast + 2) {
        g.front->Step(kFrame);
        if (machine.state == FieldObject::State::Recast && last == FieldObject::State::Idle)
            playStarts.push_back(Engine::Time::time);
        last = machine.state;
    }
    // The first play may start in the press's own frame, before the loop looks.
    if (playStarts.size() == 4) playStarts.insert(playStarts.begin(), start);
    ASSERT_EQ(playStarts.size(), 5u);
    for (size_t i = 1; i < playStarts.size(); ++i) EXPECT_GE(playStarts[i] - playStarts[i - 1], machine.recast);
    EXPECT_EQ(machine.playCount, 0);
    EXPECT_EQ(g.gm().ItemList.size(), itemsBefore + 5 * machine.followList.size());
}

// Guards against a video that earns nothing when skipped or failed, earns before it ends, earns
// twice, is lost when the window closed meanwhile, or is offered again while its draw is banked.
TEST(GachaMenu, WithNoDrawBankedAReadyVideoEarnsOneDrawWhateverItsResult) {
    for (ShowResult result : {ShowResult::Finished, ShowResult::Skipped, ShowResult::Failed}) {
        SCOPED_TRACE(Engine::ShowResultName(result));
        Lottery g;
        g.ads->SetReady(GachaMenu::kPlacement, true);
        g.OpenWindow();
        g.bank() = 0;
        g.front->Step(kFrame);
        EXPECT_EQ(g.label(), kVideoOffer);
        g.PressButton();
        EXPECT_EQ(g.ads->shown(), std::vector<std::string>{GachaMenu::kPlacement});
        g.front->RunFor(1, kFrame);
        EXPECT_EQ(g.bank(), 0) << "nothing before the video ends";
        g.menu().Close();
        g.front->RunFor(0.5, kFrame);
        ASSERT_TRUE(g.ads->Finish(result));
        g.front->RunFrames(2, kFrame);
        EXPECT_EQ(g.bank(), 1);
        EXPECT_EQ(g.label(), "ガチャ\n×1");

        // The next press uses that draw instead of offering another video.
        g.MachineResting(0);
        g.OpenWindow();
        g.PressButton();
        EXPECT_EQ(g.ads->shown().size(), 1u);
        EXPECT_EQ(g.machine().playCount, 1);
        EXPECT_EQ(g.bank(), 0);
        g.front->RunFor(1, kFrame);
        EXPECT_EQ(g.bank(), 0);
    }
}

// Guards against a press without a draw or a video that changes the bank, the machine or asks
// for a show anyway, or tells the player anything but the no-video message.
TEST(GachaMenu, WithNoDrawAndNoVideoThePressOnlyTellsThePlayerThatNoVideoIsAvailable) {
    Lottery g;
    g.OpenWindow();
    g.bank() = 0;
    g.MachineResting(2);
    LogCapture log;
    g.PressButton();
    EXPECT_EQ(log.Count("ひょうじできる広こくがありません。\nしばらく時間をおいてからもう一度押してみてください。\n"
                        "（日によっては数時間から数日かかることがあります。）"),
              1);
    EXPECT_EQ(g.ads->shown(), std::vector<std::string>{});
    EXPECT_EQ(g.machine().playCount, 2);
    g.front->RunFor(1, kFrame);
    EXPECT_EQ(g.bank(), 0);
    EXPECT_EQ(g.label(), kVideoOffer);
    // The player reads it in the HUD's dialog, with its one button.
    Velbrook::CommonDialog& dialog = *g.gm().UIManager->commonDialog;
    ASSERT_TRUE(dialog.windowObj->activeInHierarchy());
    EXPECT_EQ(dialog.messageText->text,
              "ひょうじできる広こくがありません。\nしばらく時間をおいてからもう一度押してみてください。\n"
              "（日によっては数時間から数日かかることがあります。）");
    EXPECT_TRUE(dialog.singleButton->gameObject()->activeInHierarchy());
    EXPECT_FALSE(dialog.yesButton->gameObject()->activeInHierarchy());
}

// Guards against a window that keeps taking touches while hidden (the field under it would stop
// answering) or whose button lies under another layer while it shows, so that the press reaches
// the field instead.
TEST(GachaMenu, TheOpenWindowsButtonTakesTheTouchAndTheHiddenWindowLetsItThroughToTheField) {
    Lottery g;
    g.OpenWindow();
    const Engine::Vector2 at = g.ButtonCentre();
    EXPECT_EQ(g.TopHitAt(at), "gachaButton");
    g.menu().Close();
    g.front->RunFor(0.5, kFrame);
    EXPECT_EQ(g.TopHitAt(at), "InputScreen");
}
