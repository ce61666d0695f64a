// Decorations in the shipped game scene "game_01": the decoration manager's limit, stock and
// record, a placed decoration's tap, turn, drag and cancel, and the game manager's edit entry
// points that tie them to the camp window, the camera and the highlight. The catalogue is the
// test's own (two plain definitions), so that ids and placements are known here; touches go
// through the real input and picker.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "camp/CampGroup.h"
#include "deco/DecoManager.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Input.h"
#include "field/CameraManager.h"
#include "field/ModelTarget.h"
#include "field/PlayerControl.h"
#include "tests/game/GameFixture.h"
#include "ui/UIManager.h"

using Velbrook::DecoBase;
using Velbrook::DecoManager;
using Velbrook::DecoSaveData;

namespace {

// One frame at 60 per second: Frames(30) is half a second of game time and Frames(90) one and a
// half.
constexpr double kFrame = 1.0 / 60;
// The two ids that have a definition in these tests. Id 99, used further down, has none on
// purpose.
constexpr int32_t kLantern = 3, kBench = 7;

// A pickable 1 m block standing at the origin (turned by `turn` degrees), as the catalogue's
// templates are.
Engine::GameObject* Template(Engine::Runtime& rt, const char* name, float turn = 0) {
    Engine::GameObject* t = rt.resources().CreateTemplate(std::string("Test/") + name, name);
    t->tag = "Item";
    t->AddComponent<Engine::BoxCollider>()->size = {1, 1, 1};
    auto* cut = t->AddComponent<Engine::NavMeshObstacle>();
    // Raised by half the height, so that the cut spans 0 to 1 m and the block stands on the
    // ground.
    cut->center = {0, 0.5f, 0};
    cut->size = {1, 1, 1};
    t->transform().SetLocalEulerAngles({0, turn, 0});
    return t;
}

// A started game whose catalogue is replaced by the two test definitions. Start must come first,
// since the player and the managers used here are reached through the running game. The tests
// share nothing with one another, because each makes its own Decos.
struct Decos : GameTests::Game {
    Decos() {
        Start();
        // Switched off so that the player's own control takes no part in what the injected touches
        // do.
        rt->Find("Player")->GetComponent<Velbrook::PlayerControl>()->enabled = false;
        DecoManager& m = decos();
        // Emptied first, so that an id is known only if it is added below.
        m.decoList.clear();
        m.decoList.push_back({kLantern, 300, Template(*rt, "Lantern"), {}, "ランタン", ""});
        // The bench's template is turned by 30 degrees while the lantern's is not, which lets a
        // test tell the template's turn from the placement's.
        m.decoList.push_back({kBench, 900, Template(*rt, "Bench", 30), {}, "ベンチ", ""});
        // The same group that Place and Standing use, so that decorations made either way belong
        // to the group under edit.
        m.editingGroupID = 1;
    }
    DecoManager& decos() { return *gm().DecoManager; }
    Velbrook::UIManager& ui() { return *gm().UIManager; }
    void Frames(int n) { front->RunFrames(n, kFrame); }

    // Stands a decoration up unturned in group 1, without asking CheckCreate, so this helper does
    // not apply the owning limit. It uses EXPECT and an explicit return because a fatal ASSERT
    // cannot be used in a function that returns a value.
    DecoBase* Place(int32_t id, float x, float z) {
        DecoBase* d = decos().CreateDecoBase(id);
        EXPECT_NE(d, nullptr);
        if (!d) return nullptr;
        d->Setup(id, 1, x, z, 0);
        return d;
    }
    // A finger down and up where the main camera sees `world`, `slip` pixels apart.
    void Tap(Engine::Vector3 world, float slip = 0) {
        // The point is projected once, with the camera as it stands now, so a camera that moves
        // during the tap is not followed.
        Engine::Vector3 s = Engine::Camera::main()->WorldToScreenPoint(world);
        Engine::Input::InjectPress(0, {s.x, s.y});
        Frames(1);
        // Each step of the touch gets a frame of its own, so press, move and release arrive
        // separately. Without a slip no move is sent at all, which is the cleanest tap.
        if (slip > 0) {
            Engine::Input::InjectMove(0, {s.x + slip, s.y});
            Frames(1);
        }
        Engine::Input::InjectRelease(0, {s.x + slip, s.y});
        Frames(1);
    }
    // Opens the window and gives it half a second to finish opening before a test touches
    // anything.
    void OpenCampMenu() {
        ui().campMenu->Open();
        Frames(30);
    }
};

// Copies each row into a shared record of its own, so the list does not depend on the temporary
// rows it was given.
Velbrook::RecordList<DecoSaveData> Records(std::initializer_list<DecoSaveData> rows) {
    auto list = Velbrook::NewRecordList<DecoSaveData>();
    for (const auto& r : rows) list->Add(std::make_shared<DecoSaveData>(r));
    return list;
}

// A record is flat: its two coordinates are world x and z, and the second is stored in the field
// editY. Standing rows are in group 1; stocked ones carry group 0 and zeros for place and turn.
DecoSaveData Standing(int32_t id, float x, float z, float turn = 0) { return {false, id, 1, x, z, turn}; }
DecoSaveData Stocked(int32_t id) { return {true, id, 0, 0, 0, 0}; }

// Brings the turn about y into 0 to 360, so that equal headings compare equal however the angle is
// expressed: -90 gives 270, and 450 gives 90.
float Heading(const DecoBase& d) {
    float y = d.transform().eulerAngles().y;
    return std::fmod(y + 360.0f, 360.0f);
}

}  // namespace

// The copies are added up whichever way they are split: 6 standing and 4 stocked make 10 and
// refuse another, while 6 and 3 make 9 and allow it.
TEST(DecoManagerTest, OwningIsLimitedToTenCopiesStandingAndStockedTogether) {
    struct Case {
        int standing, stocked;
        bool mayBuy;
    };
    for (Case c : {Case{6, 4, false}, Case{6, 3, true}, Case{0, 10, false}, Case{10, 0, false}, Case{9, 0, true},
                   Case{0, 0, true}}) {
        // A fresh game for each case, so no copies carry over from the one before.
        Decos g;
        std::vector<DecoSaveData> rows;
        for (int i = 0; i < c.standing; ++i) rows.push_back(Standing(kLantern, static_cast<float>(i), 0));
        for (int i = 0; i < c.stocked; ++i) rows.push_back(Stocked(kLantern));
        auto list = Velbrook::NewRecordList<DecoSaveData>();
        for (const auto& r : rows) list->Add(std::make_shared<DecoSaveData>(r));
        g.decos().SetupDeco(list);
        EXPECT_EQ(g.decos().CheckCreate(kLantern), c.mayBuy) << c.standing << " standing, " << c.stocked << " stocked";
        EXPECT_TRUE(g.decos().CheckCreate(kBench)) << "the limit is per decoration";
    }
}

// Follows one of two lanterns into the stock and out again, checking after each step that the
// total of two is kept.
TEST(DecoManagerTest, PuttingAwayAndTakingOutMoveOneCopyBetweenTheWorldAndTheStock) {
    Decos g;
    DecoManager& m = g.decos();
    DecoBase* a = g.Place(kLantern, 2, 3);
    g.Place(kLantern, -2, 3);
    // MoveStock takes no argument: it puts away the decoration under edit, so one must be selected
    // first.
    m.StartEdit(a);
    // The handle is taken before the decoration is put away, because the raw pointer may not be
    // used after that. The handle turns false once the object is destroyed, which happens within
    // the next frame.
    Engine::Handle<Engine::GameObject> aObject = a->gameObject();
    m.MoveStock();
    EXPECT_EQ(m.stockDecoList, std::vector<int32_t>{kLantern});
    EXPECT_EQ(m.GetEditDecoCount(kLantern), 1);
    EXPECT_EQ(m.GetStockDecoCount(kLantern) + m.GetEditDecoCount(kLantern), 2) << "putting away keeps the count";
    EXPECT_TRUE(m.IsEdit()) << "the manager stays in its edit state";
    g.Frames(1);
    EXPECT_FALSE(aObject) << "the put-away decoration's object is gone from the world";

    // A request that the stock cannot meet returns null and must leave the stock as it was.
    EXPECT_EQ(m.SetStockDeco(kBench), nullptr) << "none of that id in stock";
    EXPECT_EQ(m.stockDecoList.size(), 1u);
    DecoBase* back = m.SetStockDeco(kLantern);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(m.stockDecoList.empty());
    // Only x and z of the group's spot are used; the height is set to 0.
    const Engine::Vector3 spot = g.camp().GetGroup(1)->decoPos;
    EXPECT_EQ(back->editPos, (Engine::Vector3{spot.x, 0, spot.z})) << "at the group's spot, not where it stood";
    EXPECT_EQ(back->editRotate, 0);
    EXPECT_EQ(m.GetEditDecoCount(kLantern), 2);
}

// The rows come in mixed order and include id 99, which has no definition. Of five, the standing
// 99 is dropped, leaving one standing and three stocked to write.
TEST(DecoManagerTest, TheRecordReadsBackAndWritesStandingThenStock) {
    Decos g;
    DecoManager& m = g.decos();
    m.SetupDeco(Records({Stocked(kLantern), Standing(kLantern, 2, -1, 90), Stocked(kLantern), Standing(99, 5, 5),
                         Stocked(99)}));
    ASSERT_EQ(m.editDecoList.size(), 1u) << "a standing record without a definition is left out";
    const DecoBase& d = *m.editDecoList[0];
    // The record's second coordinate, -1, becomes world z, and on writing it goes back into editY.
    EXPECT_EQ(d.editPos, (Engine::Vector3{2, 0, -1}));
    EXPECT_EQ(d.editRotate, 90);
    EXPECT_EQ(d.transform().position(), (Engine::Vector3{2, 0, -1}));
    EXPECT_NEAR(Heading(d), 90, 1e-3);
    EXPECT_EQ(m.stockDecoList, (std::vector<int32_t>{kLantern, kLantern, 99})) << "a stocked one is kept without its definition";

    auto written = m.GetDecoData();
    ASSERT_EQ(written->Count(), 4);
    EXPECT_FALSE((*written)[0]->stock);
    EXPECT_EQ((*written)[0]->uniqueID, kLantern);
    EXPECT_EQ((*written)[0]->groupID, 1);
    EXPECT_EQ((*written)[0]->editX, 2);
    EXPECT_EQ((*written)[0]->editY, -1);
    EXPECT_EQ((*written)[0]->editRotate, 90);
    // The stocked rows follow the standing one and carry no placement.
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE((*written)[i]->stock);
        EXPECT_EQ((*written)[i]->groupID, 0);
        EXPECT_EQ((*written)[i]->editX, 0);
    }

    // The game's own save carries them, and a new session stands them up again.
    g.gm().SavePlayerData();
    auto saved = g.Saved();
    ASSERT_EQ(saved->decoData->Count(), 4);
    EXPECT_EQ((*saved->decoData)[0]->editX, 2);
}

// Reading and writing differ: all 13 standing lanterns are taken in, but the written record stops
// at 11 of one kind.
TEST(DecoManagerTest, ThirteenStandingOfOneKindAreReadAndElevenWritten) {
    Decos g;
    std::vector<DecoSaveData> rows;
    auto list = Velbrook::NewRecordList<DecoSaveData>();
    for (int i = 0; i < 13; ++i) list->Add(std::make_shared<DecoSaveData>(Standing(kLantern, static_cast<float>(i), 0)));
    list->Add(std::make_shared<DecoSaveData>(Stocked(kLantern)));
    list->Add(std::make_shared<DecoSaveData>(Standing(kBench, 0, 4)));
    g.decos().SetupDeco(list);
    EXPECT_EQ(g.decos().GetEditDecoCount(kLantern), 13) << "reading applies no limit";
    auto written = g.decos().GetDecoData();
    int lanterns = 0, benches = 0;
    // Counts standing and stocked rows alike. Eleven lanterns in all, with the first eleven
    // standing ones among them, means that the stocked lantern is not written either.
    for (const auto& r : *written) (r->uniqueID == kLantern ? lanterns : benches)++;
    EXPECT_EQ(lanterns, 11);
    EXPECT_EQ(benches, 1);
    EXPECT_EQ((*written)[10]->editX, 10) << "the first eleven in standing order";
}

// The same call, StartEdit(1), is made before and after a decoration stands in the group: first it
// leaves the manager in its normal state, then it selects.
TEST(DecoManagerTest, EditingByGroupNeedsAStandingDecorationOfThatGroup) {
    Decos g;
    DecoManager& m = g.decos();
    m.StartEdit(1);
    EXPECT_EQ(m.state, DecoManager::State::Normal) << "no decoration stands in group 1";
    EXPECT_EQ(m.editingGroupID, 1);
    DecoBase* d = g.Place(kBench, 1, 1);
    m.StartEdit(1);
    EXPECT_TRUE(m.IsEdit());
    EXPECT_EQ(m.GetEditDeco(1), d);
    m.EndEdit();
    EXPECT_FALSE(d->IsEdit());
    EXPECT_FALSE(m.IsEdit());
    // Commands outside the edit state reach nothing.
    m.SetEditMove();
    // The edit has ended, so neither a move nor a turn may reach the decoration that was last
    // selected.
    m.SetEditRotate();
    EXPECT_EQ(d->currentState, DecoBase::State::Normal);
    EXPECT_EQ(d->editRotate, 0);
}

// Two turns add up: the template's own, kept as defaultRotate, and the placement's. Here 30 + 90
// gives a heading of 120, while editRotate stands for the placement's part alone.
TEST(DecoBaseTest, SetupTurnsFromTheTemplateAndStandsAtThePlacement) {
    Decos g;
    DecoBase* d = g.decos().CreateDecoBase(kBench);  // its template is turned by 30 degrees
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->defaultRotate, 30, 1e-3);
    d->Setup(7, 1, 3.5f, -2, 90);
    EXPECT_EQ(d->decoID, 7);
    EXPECT_EQ(d->campGroupID, 1);
    EXPECT_EQ(d->editPos, (Engine::Vector3{3.5f, 0, -2}));
    EXPECT_NEAR(Heading(*d), 120, 1e-3);
    EXPECT_EQ(d->transform().position(), (Engine::Vector3{3.5f, 0, -2}));
    EXPECT_EQ(d->currentState, DecoBase::State::Normal);
    EXPECT_FALSE(d->Changed());
}

// Walks one decoration through its states. Changes are shown at once but count as unconfirmed
// until SetEditChange; EndEdit goes back to the last confirmed place and turn.
TEST(DecoBaseTest, TurnsToggleDragsGoAnywhereAndEndingUndoesWhatWasNotConfirmed) {
    Decos g;
    DecoBase* d = g.Place(kLantern, 1, 2);
    d->SetEdit();
    const float first = Heading(*d);
    d->SetRotate();
    EXPECT_NEAR(Heading(*d), std::fmod(first + 90, 360.0f), 1e-3);
    EXPECT_TRUE(d->Changed());
    // The turn switches between 0 and 90 rather than adding up, so a second call leads back to 0
    // and not on to 180.
    d->SetRotate();
    EXPECT_NEAR(Heading(*d), first, 1e-3) << "two turns return to the first heading";

    d->SetEditDrag({0, 0, -1});
    EXPECT_EQ(d->editPos, (Engine::Vector3{1, 0, 2})) << "a drag moves only in the move state";
    d->SetMove();
    d->SetEditDrag({-150, 0, 40});  // far beyond the camp's edit area
    // A drag is subtracted from the place: 1 - (-150) is 151 and 2 - 40 is -38. No limit is
    // applied to the result.
    EXPECT_EQ(d->editPos, (Engine::Vector3{151, 0, -38}));
    EXPECT_EQ(d->transform().position(), (Engine::Vector3{151, 0, -38}));

    d->EndEdit();
    EXPECT_EQ(d->currentState, DecoBase::State::Normal);
    EXPECT_EQ(d->editPos, (Engine::Vector3{1, 0, 2})) << "ended without confirming: back where it was committed";
    EXPECT_EQ(d->transform().position(), (Engine::Vector3{1, 0, 2}));
    EXPECT_NEAR(Heading(*d), first, 1e-3);
    EXPECT_FALSE(d->Changed());

    d->SetEdit();
    d->SetMove();
    d->SetEditDrag({-3, 0, 0});
    d->SetRotate();
    // Confirms place and turn together: 1 - (-3) puts it at x = 4, turned by 90. After this there
    // is nothing for EndEdit to undo.
    d->SetEditChange();
    EXPECT_FALSE(d->Changed());
    d->EndEdit();
    EXPECT_EQ(d->editPos, (Engine::Vector3{4, 0, 2})) << "confirmed: it stays";
    EXPECT_EQ(d->editRotate, 90);
}

// Makes the same tap three times under different conditions, then once more on the decoration
// already selected.
TEST(DecoEditTest, ATapSelectsOnlyWhileTheCampWindowIsOpenAndOnlyWithoutSlipping) {
    Decos g;
    DecoBase* d = g.Place(kLantern, 3, -3);
    g.Frames(1);
    g.Tap({3, 0.5f, -3});
    EXPECT_FALSE(d->IsEdit()) << "the camp window is closed";

    g.OpenCampMenu();
    // Aimed at half the height of the 1 m block, so that the ray meets its body rather than the
    // ground at its foot.
    const Engine::Vector3 at = d->transform().position() + Engine::Vector3{0, 0.5f, 0};
    g.Tap(at, 0.6f);
    EXPECT_FALSE(d->IsEdit()) << "a tap that slipped 0.6 px is a drag";
    g.Tap(at);
    ASSERT_TRUE(d->IsEdit());
    // One tap has to bring several parts into step: the window's page, the game manager's target,
    // the highlight's target and the edit menu.
    EXPECT_EQ(g.ui().campMenu->state, Velbrook::CampMenu::State::Deco);
    EXPECT_EQ(g.gm().targetModel.Get(), d->gameObject());
    EXPECT_EQ(g.gm().targetModelManager->target.Get(), d->gameObject());
    EXPECT_TRUE(g.ui().campEditMenu->activeSelf());

    // Pos is the state in which a drag moves the decoration. A second tap must not fall back to
    // plain selection and drop a move in progress.
    d->SetMove();
    g.Tap(at);
    EXPECT_EQ(d->currentState, DecoBase::State::Pos) << "a tap on the selected decoration changes nothing";
}

// Starts from a building under edit and goes to a decoration and back, checking at each switch
// that the other side has let go.
TEST(DecoEditTest, TouchingADecorationDuringCampEditingSwitchesPageCameraAndSelection) {
    Decos g;
    DecoBase* d = g.Place(kLantern, 3, -3);
    g.OpenCampMenu();
    Velbrook::CampBace& chest = g.building(Velbrook::CampType::Chest);
    ASSERT_TRUE(chest.IsEdit()) << "the window opens on the camp page with a building under edit";
    ASSERT_EQ(g.ui().campMenu->state, Velbrook::CampMenu::State::Camp);

    g.gm().StartDecoEdit(d);
    EXPECT_FALSE(chest.IsEdit());
    EXPECT_TRUE(d->IsEdit());
    EXPECT_EQ(g.ui().campMenu->state, Velbrook::CampMenu::State::Deco);
    EXPECT_TRUE(g.ui().editDelete->gameObject()->activeSelf());
    // One and a half seconds for the camera to travel. The position is then compared exactly, so
    // the camera must have arrived and not merely come near.
    g.Frames(90);
    EXPECT_EQ(g.gm().CameraManager->state, Velbrook::CameraManager::State::Edit);
    EXPECT_EQ(Engine::Camera::main()->transform().position(), g.camp().GetFirstGroup()->GetEditPos());

    // A move hides the delete button until it is confirmed.
    g.ui().EditMove();
    g.decos().SetEditDrag({-1, 0, 0});
    // The button follows the edit state when a frame runs, so one is needed after each command
    // before looking at it.
    g.Frames(1);
    EXPECT_FALSE(g.ui().editDelete->gameObject()->activeSelf());
    g.ui().EditChange();
    g.Frames(1);
    EXPECT_TRUE(g.ui().editDelete->gameObject()->activeSelf());

    // A building tap takes the window back to its camp page.
    g.gm().StartCampEdit(&chest);
    // StartCampEdit ends the decoration's edit itself; nobody calls EndDecoEdit here.
    EXPECT_EQ(g.ui().campMenu->state, Velbrook::CampMenu::State::Camp);
    EXPECT_FALSE(d->IsEdit());
    EXPECT_FALSE(g.ui().editDelete->gameObject()->activeSelf());
}

// Uses a real touch on the screen instead of SetEditDrag, so that the whole way from the finger to
// the decoration is covered.
TEST(DecoEditTest, SelectingASecondDecorationUndoesTheFirstsUncommittedMove) {
    Decos g;
    DecoBase* a = g.Place(kLantern, 3, -3);
    DecoBase* b = g.Place(kBench, -3, -3);
    g.OpenCampMenu();
    g.gm().StartDecoEdit(a);
    g.ui().EditMove();
    // The gesture panel's drag reaches the decoration under edit.
    g.Frames(90);
    // Taken after the move has begun but before the drag, so it is still the confirmed place that
    // the decoration must return to.
    const Engine::Vector3 from = a->editPos;
    Engine::Input::InjectPress(0, {450, 900});
    g.Frames(1);
    Engine::Input::InjectMove(0, {550, 900});
    g.Frames(1);
    Engine::Input::InjectRelease(0, {550, 900});
    g.Frames(1);
    // Only the fact of a move is checked, since how far 100 pixels carry the decoration depends on
    // the camera's view.
    ASSERT_NE(a->editPos, from) << "the drag moved the decoration";
    EXPECT_TRUE(a->Changed());

    g.gm().StartDecoEdit(b);
    EXPECT_EQ(a->editPos, from);
    EXPECT_FALSE(a->IsEdit());
    EXPECT_TRUE(b->IsEdit());
}

// Ending through the game manager must release everything the selection set: both targets, the
// camera's edit state and the edit menu.
TEST(DecoEditTest, EndingAnEditClearsTheHighlightAndTheViewCentreDecidesTheFilter) {
    Decos g;
    DecoBase* d = g.Place(kLantern, 3, -3);
    g.OpenCampMenu();
    g.gm().StartDecoEdit(d);
    ASSERT_TRUE(g.gm().targetModelManager->target);
    g.gm().EndDecoEdit();
    EXPECT_FALSE(g.gm().targetModel);
    EXPECT_FALSE(g.gm().targetModelManager->target);
    EXPECT_EQ(g.gm().CameraManager->state, Velbrook::CameraManager::State::Normal);
    EXPECT_FALSE(g.ui().campEditMenu->activeSelf());

    // The view's centre far outside the open area shows the filter; looking at the sky keeps it.
    Engine::Camera& cam = *Engine::Camera::main();
    // The camera is placed by hand and the check called directly, with no frame between, so the
    // camera manager has no chance to move it back.
    cam.transform().SetPosition({80, 14, 80});
    g.gm().CheckCameraArea();
    EXPECT_TRUE(g.gm().filterShown);
    EXPECT_TRUE(g.ui().filterObj->activeSelf());
    cam.transform().SetEulerAngles({-60, 0, 0});
    g.gm().CheckCameraArea();
    EXPECT_TRUE(g.ui().filterObj->activeSelf()) << "a centre ray that hits nothing leaves the overlay";
}

// The counterpart of the closed-window tap on a decoration: neither the building, the camp nor the
// camera may enter an edit.
TEST(DecoEditTest, BuildingsTouchedWithTheWindowClosedStartNothing) {
    Decos g;
    Velbrook::CampBace& goods = g.building(Velbrook::CampType::Goods);
    g.Tap(goods.transform().position() + Engine::Vector3{0, 0.75f, 0});
    EXPECT_FALSE(goods.IsEdit());
    EXPECT_FALSE(g.camp().IsEdit());
    EXPECT_EQ(g.gm().CameraManager->state, Velbrook::CameraManager::State::Normal);
}

// The obstacle on the template cuts the walkable mesh, and the mesh version tells when it was
// rebuilt. The test pins the rebuild to the confirmation, then asks for a path across the new
// place.
TEST(DecoEditTest, AConfirmedPlacementIsWhatTheCharacterWalksAround) {
    Decos g;
    DecoBase* d = g.Place(kLantern, 0, 0);
    g.OpenCampMenu();
    g.gm().StartDecoEdit(d);
    g.ui().EditMove();
    g.decos().SetEditDrag({-12, 0, -9});  // to (12, 0, 9), open ground
    // Read after the drag and before any frame, so a rebuild caused by the unconfirmed move would
    // show as a higher number.
    const int before = Engine::NavSystem::Get().meshVersion();
    g.Frames(2);
    EXPECT_EQ(Engine::NavSystem::Get().meshVersion(), before) << "an unconfirmed move builds nothing";
    g.ui().EditChange();
    g.Frames(2);
    // Exactly one more: confirming rebuilds once, and the second frame does not build again.
    EXPECT_EQ(Engine::NavSystem::Get().meshVersion(), before + 1);
    Engine::NavMeshPath path;
    // Both ends lie on z = 9, on either side of the lantern, which covers x from 11.5 to 12.5. A
    // clear way would have two corners, start and end, so a third one shows that the path bends.
    ASSERT_TRUE(Engine::NavSystem::Get().navMesh()->CalculatePath({10, 0, 9}, {14, 0, 9}, path));
    ASSERT_GE(path.corners.size(), 3u) << "the straight walk through the lantern turns around it";
    // Half the block's 1 m size is 0.5, so a corner on its edge is allowed and one strictly within
    // it is not.
    for (const Engine::Vector3& c : path.corners)
        EXPECT_FALSE(std::abs(c.x - 12) < 0.5f && std::abs(c.z - 9) < 0.5f) << "a corner inside the lantern";
}
