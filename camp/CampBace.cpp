/*
 * Keeps one building's level and placement and turns both into what the scene shows. The placement
 * is always computed from the scene's default plus an edit offset, so applying it again does not
 * add up. A tap asks the game manager for an edit; moves and turns then show at once, while a
 * committed copy waits for EndEdit to return to. A level-up pays first, then raises the level,
 * saves, and switches the model.
 */
#include "camp/CampBace.h"

#include "camp/CampManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "field/EffectManager.h"
#include "field/SoundManager.h"
#include "game/GameManager.h"
#include "game/Saturating.h"
#include "ui/UIManager.h"

namespace Velbrook {

void CampBace::OnCreate() {
    UpdateModel();
    // The default is read once, before an offset is applied; read later, it would already contain
    // the offset and the building would drift.
    defaultPos = transform().position();
    defaultRotate = transform().eulerAngles().y;
}

void CampBace::OnLateUpdate() {
    if (!IsEdit()) return;
    if (GameManager* gm = GameManager::Instance(); gm && gm->UIManager) gm->UIManager->SetEditMenu(this);
}

// Level 3 costs 3 × 3 × 100 = 900. From level 46341 the square alone exceeds the 32-bit maximum
// and is held there.
int32_t CampBace::Cost() const { return MulSaturated(MulSaturated(level, level), 100); }

// The points test is the goods rules' own (loose points plus what the collection holds).
bool CampBace::CheckLevelUP() const { return level < MaxLevel && GameManager::Instance()->CheckPoint(Cost()); }

bool CampBace::ProcLevelUP() {
    if (!CheckLevelUP()) return false;
    // The price is taken before the level rises, since Cost() depends on the current level.
    const int32_t cost = Cost();
    Engine::List<std::shared_ptr<MaterialNumData>> price;
    auto entry = std::make_shared<MaterialNumData>();
    entry->materialMasterID = kPointMaterialID;
    entry->num = cost;
    price.Add(entry);
    GameManager::Instance()->RemoveMaterial(price);
    level = std::min(level + 1, MaxLevel);  // level < MaxLevel here, so level + 1 is in range
    return true;
}

void CampBace::LevelUp() {
    if (!ProcLevelUP()) return;
    // Saving follows both the payment and the new level, so the record holds the two together.
    GameManager::Instance()->SavePlayerData();
    LevelUpCampEffect();
    UpdateModel();
}

void CampBace::LevelUpCampEffect() {
    if (GameManager* gm = GameManager::Instance(); gm && gm->UIManager) gm->UIManager->CampLevelUp();
    Engine::Log::Info(std::string(CampTypeName(type)) + " rose to level " + std::to_string(level));
    if (EffectManager* effects = EffectManager::Instance())
        effects->PlayEffect("grow_effect", transform().position(), 2.0f, true);
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SoundManager::kLevelUp);
}

// Picks the last look whose level has been reached, which relies on the ascending order: with
// looks at 1, 5, 10 and 20, level 12 gives index 2. The result is also 0 for an empty list, so
// callers test for that before indexing.
int CampBace::GetNowModel() const {
    int index = 0;
    for (size_t i = 0; i < modelList.size(); ++i)
        if (modelList[i].level <= level) index = static_cast<int>(i);
    return index;
}

Engine::Sprite CampBace::GetNowTexture() const {
    if (modelList.empty()) return {};
    return modelList[static_cast<size_t>(GetNowModel())].texture;
}

void CampBace::UpdateModel() {
    // All looks go off before one goes on, so an object shared by two looks still ends up visible.
    for (auto& m : modelList)
        if (m.model) m.model->SetActive(false);
    if (modelList.empty()) return;
    auto& chosen = modelList[static_cast<size_t>(GetNowModel())];
    if (chosen.model) chosen.model->SetActive(true);
}

void CampBace::ApplyPosition() { transform().SetPosition(defaultPos + editPos); }
void CampBace::ApplyRotation() { transform().SetRotation(Engine::Quaternion::Euler(0, defaultRotate + editRotate, 0)); }

void CampBace::SetCampData(int32_t savedLevel, float x, float z, float rotate) {
    level = savedLevel;
    editPos = {x, 0, z};
    editRotate = rotate;
    ApplyRotation();
    ApplyPosition();
    UpdateModel();
}

void CampBace::Commit() {
    oldEditPos = editPos;
    oldEditRotate = editRotate;
    changed = false;
}

void CampBace::SetEdit() {
    currentState = State::Edit;
    if (GameManager* gm = GameManager::Instance()) gm->TargetModel(gameObject());
    // The current placement becomes the one EndEdit returns to. Calling SetEdit again during an
    // edit therefore keeps the moves made so far.
    Commit();
}

void CampBace::SetEditChange() { Commit(); }
void CampBace::SetMove() { currentState = State::Pos; }

void CampBace::SetRotate() {
    currentState = State::Rotate;
    // Toggles between 0 and 90 degrees; the threshold of 1 avoids an exact float comparison.
    editRotate = editRotate > 1.0f ? 0.0f : 90.0f;
    ApplyRotation();
    changed = true;
}

void CampBace::SetEditDrag(Engine::Vector3 drag) {
    if (currentState != State::Pos) return;
    // The step is tried first and taken back whole if it leaves the edit area, not shortened to
    // the border. A missing manager counts as outside.
    editPos = editPos - drag;
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->CampManager || !gm->CampManager->IsArea(defaultPos + editPos)) editPos = editPos + drag;
    ApplyPosition();
    changed = true;
}

void CampBace::EndEdit() {
    currentState = State::Normal;
    // After a commit nothing is pending, so the placement stays; otherwise the committed one is
    // put back.
    if (!changed) return;
    editPos = oldEditPos;
    editRotate = oldEditRotate;
    ApplyRotation();
    ApplyPosition();
    changed = false;
}

void CampBace::TouchDown(Engine::Vector2 pos) {
    touchPos = pos;
    touched = true;
}

void CampBace::TouchDrag(Engine::Vector2 pos) {
    // Once the finger has strayed over 0.5 pixels the touch stays a drag, even if it returns to
    // its start.
    if (Engine::Vector2::Distance(touchPos, pos) > 0.5f) touched = false;
}

void CampBace::TouchUp(Engine::Vector2) {
    if (touched && currentState == State::Normal)
        if (GameManager* gm = GameManager::Instance()) gm->StartCampEdit(this);
}

}  // namespace Velbrook
