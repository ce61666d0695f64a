// Camp buildings and the camp manager in the real game scene: prices, paying with collected
// items, looks by level, the edit state machine, income, the two areas and the saved record.
#include <gtest/gtest.h>

#include "camp/CampGroup.h"
#include "field/CameraManager.h"
#include "tests/game/GameFixture.h"

using namespace Velbrook;
using namespace GameTests;

TEST(CampLevels, PricesAndTheTopLevel) {
    Game g;
    g.Start();
    CampBace& chest = g.building(CampType::Chest);
    struct Case {
        int32_t level, cost;
    } cases[] = {{1, 100}, {2, 400}, {3, 900}, {29, 84100}};
    for (const auto& c : cases) {
        chest.level = c.level;
        EXPECT_EQ(chest.Cost(), c.cost) << c.level;
        EXPECT_FALSE(chest.IsMaxLevel());
    }
    chest.level = 30;
    EXPECT_TRUE(chest.IsMaxLevel());
    g.gm().AddPoint(1000000);
    EXPECT_FALSE(chest.CheckLevelUP());
    EXPECT_FALSE(chest.ProcLevelUP());
    EXPECT_EQ(chest.level, 30);
}

// Points held only as collected items pay for a level: the purchase breaks them down.
TEST(CampLevels, ALevelUpPaysWithCollectedItemsAndSaves) {
    Game g;
    g.Start();
    GameManager& gm = g.gm();
    CampBace& goods = g.building(CampType::Goods);
    gm.AddItem(200, 3);  // 75 points
    EXPECT_FALSE(goods.CheckLevelUP());
    goods.LevelUp();
    EXPECT_EQ(goods.level, 1) << "too poor: nothing happens";
    gm.AddItem(200, 1);  // exactly 100
    EXPECT_TRUE(goods.CheckLevelUP());
    int saves = g.prefs->saves;
    goods.LevelUp();
    EXPECT_EQ(goods.level, 2);
    EXPECT_EQ(gm.GetPoint(), 0);
    EXPECT_EQ(g.prefs->saves, saves + 2) << "one for the payment, one for the level-up";
    EXPECT_EQ(g.camp().GetBagMax(), 9);
    auto saved = g.Saved();
    EXPECT_EQ((*saved->campData)[1]->level, 2);
}

TEST(CampLevels, TheLookFollowsTheLevel) {
    Game g;
    g.Start();
    CampBace& chest = g.building(CampType::Chest);  // looks from levels 1, 5, 10 and 20
    struct Case {
        int32_t level;
        int look;
    } cases[] = {{0, 0}, {1, 0}, {4, 0}, {7, 1}, {10, 2}, {19, 2}, {30, 3}};
    for (const auto& c : cases) {
        chest.level = c.level;
        chest.UpdateModel();
        EXPECT_EQ(chest.GetNowModel(), c.look) << c.level;
        for (size_t i = 0; i < chest.modelList.size(); ++i)
            EXPECT_EQ(chest.modelList[i].model->activeSelf(), static_cast<int>(i) == c.look) << c.level;
        EXPECT_EQ(chest.GetNowTexture().name, chest.modelList[static_cast<size_t>(c.look)].texture.name);
    }
}

// The edit model: drags inside the area move, a refused drag still marks the change, ending an
// edit undoes what was not confirmed, a confirm keeps it.
TEST(CampEditing, DragTurnConfirmAndCancel) {
    Game g;
    g.Start();
    CampManager& cm = g.camp();
    CampBace& goods = g.building(CampType::Goods);  // stands at (2.5, 0, 1), edit area centre (0,0,0)
    const Engine::Vector3 home = goods.transform().position();

    cm.SetEditDrag({-1, 0, 0});
    EXPECT_EQ(goods.editPos, Engine::Vector3{}) << "ignored outside the edit state";

    cm.SetEditCamp(&goods);
    ASSERT_TRUE(cm.IsEdit());
    EXPECT_EQ(cm.GetEditGroup()->GetEditCamp(), &goods);
    EXPECT_EQ(g.gm().targetModel.Get(), goods.gameObject());
    cm.SetEditDrag({-1, 0, 0});
    EXPECT_EQ(goods.editPos, Engine::Vector3{}) << "a drag moves only in the move state";
    cm.SetEditMove();
    cm.SetEditDrag({0.5f, 0, 0});  // moves by +(-0.5): towards the centre
    EXPECT_NEAR(goods.transform().position().x, 2.0f, 1e-5);
    EXPECT_TRUE(goods.Changed());
    cm.SetEditDrag({-3, 0, 0});  // to x = 5: outside the 5 m area, refused
    EXPECT_NEAR(goods.editPos.x, -0.5f, 1e-5);
    EXPECT_TRUE(goods.Changed());

    // Not confirmed: ending the edit puts it back.
    cm.EndEdit();
    EXPECT_FALSE(cm.IsEdit());
    EXPECT_EQ(goods.currentState, CampBace::State::Normal);
    EXPECT_EQ(goods.transform().position(), home);
    EXPECT_EQ(g.gm().targetModel.Get(), nullptr);

    // Confirmed: the placement stays, and the next save writes it.
    cm.SetEditCamp(&goods);
    cm.SetEditMove();
    cm.SetEditDrag({1.5f, 0, 2});
    cm.SetEditRotate();
    EXPECT_FLOAT_EQ(goods.editRotate, 90);
    cm.SetEditChange();
    cm.SetEdit();
    cm.EndEdit();
    EXPECT_NEAR(goods.editPos.x, -1.5f, 1e-5);
    EXPECT_NEAR(goods.editPos.z, -2.0f, 1e-5);
    EXPECT_NEAR(goods.transform().eulerAngles().y, 90, 1e-3);
    g.gm().AddPoint(1);
    auto saved = g.Saved();
    const CampData& row = *(*saved->campData)[1];
    EXPECT_FLOAT_EQ(row.editX, -1.5f);
    EXPECT_FLOAT_EQ(row.editY, -2.0f);
    EXPECT_FLOAT_EQ(row.editRotate, 90);

    // A restart restores the same offset and turn.
    Game again;
    again.Store(*saved);
    again.Start();
    CampBace& restored = again.building(CampType::Goods);
    EXPECT_NEAR(restored.transform().position().x, 1.0f, 1e-5);
    EXPECT_NEAR(restored.transform().position().z, -1.0f, 1e-5);
    EXPECT_NEAR(restored.transform().eulerAngles().y, 90, 1e-3);
}

TEST(CampEditing, TurnsToggleAndSelectingAnotherBuildingUndoesItsDrag) {
    Game g;
    g.Start();
    CampManager& cm = g.camp();
    CampBace& chest = g.building(CampType::Chest);  // the group's first building
    CampBace& goods = g.building(CampType::Goods);
    cm.SetEditCamp(&goods);
    cm.SetEditRotate();
    cm.SetEditRotate();
    EXPECT_FLOAT_EQ(goods.editRotate, 0) << "two turns bring it back";
    goods.editRotate = 0.5f;
    cm.SetEditRotate();
    EXPECT_FLOAT_EQ(goods.editRotate, 90) << "0.5 counts as unturned";
    cm.SetEditMove();
    cm.SetEditDrag({0.5f, 0, 0});
    cm.SetEditCamp(&chest);
    EXPECT_EQ(goods.editPos, Engine::Vector3{});
    EXPECT_FLOAT_EQ(goods.editRotate, 0);
    EXPECT_EQ(cm.GetEditGroup()->GetEditCamp(), &chest);
    // A touch on a building while the camp menu is closed starts nothing.
    cm.EndEdit();
    goods.TouchDown({10, 10});
    goods.TouchUp({10, 10});
    EXPECT_FALSE(cm.IsEdit());
}

// Guards against a camera left in its edit state after a camp edit: gestures and moves are
// refused outside Normal, so the field could no longer be panned. Every way an edit ends (the
// menu's end, the manager's, the group's own) hands the camera back.
TEST(CampEditing, EndingAnEditPutsTheCameraBackToNormal) {
    using Ends = void (*)(GameManager&);
    const std::pair<const char*, Ends> ends[] = {
        {"the menu's end", [](GameManager& gm) { gm.EndCampEdit(); }},
        {"the manager's end", [](GameManager& gm) { gm.CampManager->EndEdit(); }},
        {"the group's end", [](GameManager& gm) { gm.CampManager->GetEditGroup()->EndEdit(); }},
    };
    for (const auto& [name, end] : ends) {
        Game g;
        g.Start();
        GameManager& gm = g.gm();
        CampGroup& group = *g.camp().GetFirstGroup();
        g.camp().SetEditCamp(&g.building(CampType::Goods));
        gm.CameraManager->SetEdit(group.GetEditPos());
        g.front->RunFor(1.5, 1.0 / 60);  // the eased move lands and holds
        ASSERT_TRUE(gm.CameraManager->IsEdit()) << name;
        end(gm);
        EXPECT_EQ(gm.CameraManager->state, CameraManager::State::Normal) << name;
        EXPECT_FALSE(g.camp().IsEdit()) << name;
        EXPECT_EQ(gm.targetModel.Get(), nullptr) << name;
        // Back in Normal the camera takes direct moves again.
        const Engine::Vector3 to{3, 16, -10};
        gm.CameraManager->SetMove(to);
        EXPECT_EQ(gm.CameraManager->Camera()->transform().position(), to) << name;
    }
}

TEST(CampManagerRules, IncomeByChestLevel) {
    struct Case {
        int32_t chestLevel, pay;
    } cases[] = {{1, 20}, {5, 60}, {30, 310}};
    for (const auto& c : cases) {
        Game g;
        g.Start();
        g.building(CampType::Chest).level = c.chestLevel;
        g.camp().autoMaterialAddTime = 0;
        g.front->RunFor(59.9, 0.1);
        EXPECT_EQ(g.gm().GetPoint(), 0) << c.chestLevel;
        g.front->RunFor(0.2, 0.1);
        EXPECT_EQ(g.gm().GetPoint(), c.pay) << c.chestLevel;
    }
    // One long frame pays once; the next payment is a full period later.
    Game g;
    g.Start();
    g.camp().autoMaterialAddTime = 0;
    g.front->Step(150);
    EXPECT_EQ(g.gm().GetPoint(), 20);
    g.front->RunFor(59.5, 0.5);
    EXPECT_EQ(g.gm().GetPoint(), 20);
    g.front->Step(0.5);
    EXPECT_EQ(g.gm().GetPoint(), 40);
}

TEST(CampManagerRules, AreasAndLevelQueries) {
    Game g;
    g.Start();
    CampManager& cm = g.camp();
    EXPECT_FALSE(cm.IsArea({0, 0, 0})) << "no editing group";
    cm.SetEditCamp(nullptr);
    EXPECT_TRUE(cm.IsArea({4.99f, 0, 0}));
    EXPECT_FALSE(cm.IsArea({5.0f, 0, 0}));
    EXPECT_FALSE(cm.IsArea({3, 4, 0.01f})) << "measured in three dimensions";
    cm.EndEdit();

    CampBace& ore = g.building(CampType::Oar);  // at (0, 0, -2.5)
    struct Case {
        int32_t level;
        float radius;
    } radii[] = {{1, 9.2f}, {5, 19.6f}, {10, 32.6f}, {30, 84.6f}};
    for (const auto& c : radii) {
        ore.level = c.level;
        EXPECT_TRUE(cm.CheckOreArea({0, 100, -2.5f + c.radius - 0.01f})) << c.level << ": height is ignored";
        EXPECT_FALSE(cm.CheckOreArea({0, 0, -2.5f + c.radius + 0.01f})) << c.level;
    }
    g.building(CampType::Goods).level = 10;
    EXPECT_EQ(cm.GetBagMax(), 25);
    g.building(CampType::Goods).level = 30;
    EXPECT_EQ(cm.GetBagMax(), 65);
    EXPECT_EQ(cm.GetGroup(1), cm.GetFirstGroup());
    EXPECT_EQ(cm.GetGroup(2), nullptr);
}

TEST(CampRecord, RecordsWithoutABuildingAreSkipped) {
    Game g;
    auto p = std::make_shared<PlayerData>();
    p->campData = NewRecordList<CampData>();
    auto stray = std::make_shared<CampData>();
    stray->uniqueID = 99;
    stray->level = 7;
    p->campData->Add(stray);
    auto chest = std::make_shared<CampData>();
    chest->uniqueID = 1;
    chest->level = 6;
    p->campData->Add(chest);
    g.Store(*p);
    g.Start();
    EXPECT_EQ(g.building(CampType::Chest).level, 6);
    EXPECT_EQ(g.building(CampType::Goods).level, 1);
    EXPECT_EQ(g.building(CampType::Oar).level, 1);
    EXPECT_EQ(g.camp().GetCampData()->Count(), 3);
}

// The edit forwarding relies on a group being there whenever the manager is in Edit; a scene
// without any group is a broken scene, stopped at the first edit instead of editing nothing.
TEST(CampEditingDeathTest, StartingAnEditInASceneWithoutGroupsStopsTheGame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Engine::Runtime rt{Engine::Services{}};
            auto* cm = rt.CreateObject("camp")->AddComponent<CampManager>();
            cm->SetFirstTargetCamp();
        },
        "check failed: first: the camp scene holds at least one camp group");
}
