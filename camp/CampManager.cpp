/*
 * Finds the camp's buildings and groups and answers the rest of the game from them. An edit starts
 * on the first group, commands then go through whichever group is editing, and either side can end
 * it because each calls the other after leaving its own edit. Income builds up with frame time and
 * depends on the chest's level. Saved records are matched to buildings by uniqueID in both
 * directions.
 */
#include "camp/CampManager.h"

#include "engine/core/Check.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "game/GameManager.h"
#include "game/Saturating.h"
#include "ui/UIManager.h"

namespace Velbrook {

std::vector<CampBace*> CampManager::FindCamps() { return Engine::Runtime::Current().FindObjectsOfType<CampBace>(); }

// The lists are filled at creation too, so that the game manager's start-up (which may run
// before this component's) already sees the scene's building levels.
void CampManager::OnCreate() { OnStart(); }

void CampManager::OnStart() {
    // This runs at creation and again at start, so the lists are emptied first; otherwise each
    // building would be listed twice.
    CampList.clear();
    for (CampBace* c : FindCamps()) CampList.emplace_back(c);
    CampGroupList.clear();
    for (CampGroup* g : Engine::Runtime::Current().FindObjectsOfType<CampGroup>()) CampGroupList.emplace_back(g);
    if (GameManager* gm = GameManager::Instance(); gm && gm->UIManager) gm->UIManager->UpdateCamp();
}

void CampManager::OnUpdate() {
    autoMaterialAddTime += static_cast<float>(Engine::Time::deltaTime);
    if (autoMaterialAddTime >= AutoMaterialTime) {
        // A level 3 chest pays 10 × 3 + 10 = 40 points.
        if (GameManager* gm = GameManager::Instance()) gm->AddPoint(AddSaturated(MulSaturated(10, GetChestLevel()), 10));
        // The time beyond the interval is dropped, so one long frame brings one payment at most.
        autoMaterialAddTime = 0;
    }
}

CampBace* CampManager::GetCamp(CampType type) const {
    for (const auto& c : CampList)
        if (c && c->type == type) return c.Get();
    return nullptr;
}

int32_t CampManager::LevelOf(CampType type) const {
    CampBace* c = GetCamp(type);
    // A missing building counts as level 1, which gives a bag of 2 × 1 + 5 = 7 items.
    return c ? c->level : 1;
}

int32_t CampManager::GetChestLevel() const { return LevelOf(CampType::Chest); }
int32_t CampManager::GetBagLevel() const { return LevelOf(CampType::Goods); }
int32_t CampManager::GetOarLevel() const { return LevelOf(CampType::Oar); }
int32_t CampManager::GetBagMax() const { return AddSaturated(MulSaturated(2, GetBagLevel()), 5); }

CampGroup* CampManager::GetGroup(int32_t id) const {
    for (const auto& g : CampGroupList)
        if (g && g->uniqueID == id) return g.Get();
    return nullptr;
}

CampGroup* CampManager::GetFirstGroup() const {
    return CampGroupList.empty() ? nullptr : CampGroupList.front().Get();
}

CampGroup* CampManager::GetEditGroup() const {
    for (const auto& g : CampGroupList)
        if (g && g->Editing()) return g.Get();
    return nullptr;
}

bool CampManager::IsArea(Engine::Vector3 pos) const {
    CampGroup* g = GetEditGroup();
    // Without an editing group no position is inside, so a drag is then refused. Exactly 5 m away
    // is already outside.
    return g && Engine::Vector3::Distance(pos, g->decoPos) < CampEditArea;
}

bool CampManager::CheckOreArea(Engine::Vector3 target) const {
    CampBace* ore = GetOreCamp();
    if (!ore) return false;
    Engine::Vector3 a = ore->transform().position();
    a.y = 0;
    target.y = 0;
    // A level 1 works opens (1 + 1) × 2.6 + 4 = 9.2 m around it; without the building nothing is
    // open.
    return Engine::Vector3::Distance(a, target) < OreAreaRadius(ore->level);
}

void CampManager::SetFirstTargetCamp() {
    CampGroup* first = GetFirstGroup();
    VELBROOK_CHECK(first, "the camp scene holds at least one camp group");
    state = State::Edit;
    first->StartEdit();
    // From here on, state is Edit exactly while this group edits: the group leaves Edit only in
    // its EndEdit, which ends the manager's edit too, and the manager's EndEdit ends the group's.
    // The forwarding below therefore always finds the group (EditGroup()).
}

CampGroup& CampManager::EditGroup() const {
    CampGroup* g = GetEditGroup();
    VELBROOK_CHECK(g, "the camp manager is in Edit without an editing group");
    return *g;
}

void CampManager::SetEditCamp(CampBace* camp) {
    // This first selects the group's first building; the next call moves the selection to the
    // given one. A building outside that group leaves the first selected.
    SetFirstTargetCamp();
    EditGroup().SetEditCamp(camp);
    if (GameManager* gm = GameManager::Instance(); gm && gm->UIManager) gm->UIManager->SetEditStart();
}

void CampManager::SetEditDrag(Engine::Vector3 drag) {
    if (state == State::Edit) EditGroup().SetEditDrag(drag);
}
void CampManager::SetEditMove() {
    if (state == State::Edit) EditGroup().SetMove();
}
void CampManager::SetEdit() {
    if (state == State::Edit) EditGroup().SetEdit();
}
void CampManager::SetEditRotate() {
    if (state == State::Edit) EditGroup().SetRotate();
}
void CampManager::SetEditChange() {
    if (state != State::Edit) return;
    // The placement is committed before the walkways are told, so they are notified about the
    // final position.
    EditGroup().SetChange();
    if (GameManager* gm = GameManager::Instance()) gm->WalkwaysChanged();
}

void CampManager::EndEdit() {
    // The group's EndEdit calls back into this method, but has already left Edit by then, so the
    // lookup no longer finds it and the calls stop.
    if (CampGroup* g = GetEditGroup()) g->EndEdit();
    state = State::Normal;
}

// The record has its lists and no null entries (GameManager::CompleteRecord).
void CampManager::ReadCampData(const PlayerData& data) {
    std::vector<CampBace*> camps = FindCamps();
    // A record without a matching building is skipped, and a building without a record keeps its
    // scene level and place. If two buildings share an ID, the first one found takes the data.
    for (const auto& c : *data.campData) {
        for (CampBace* camp : camps)
            if (camp->uniqueID == c->uniqueID) {
                camp->SetCampData(c->level, c->editX, c->editY, c->editRotate);
                break;
            }
    }
}

RecordList<CampData> CampManager::GetCampData() const {
    auto list = NewRecordList<CampData>();
    for (const auto& c : CampList) {
        if (!c) continue;
        auto d = std::make_shared<CampData>();
        d->uniqueID = c->uniqueID;
        d->level = c->level;
        d->editX = c->editPos.x;
        // The record's editY holds the ground offset along z, not a height; ReadCampData hands it
        // back as z.
        d->editY = c->editPos.z;
        d->editRotate = c->editRotate;
        list->Add(d);
    }
    return list;
}

}  // namespace Velbrook
