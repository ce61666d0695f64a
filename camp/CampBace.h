#pragma once
// A camp building: its type and level, the look of its level, the price of the next level, and
// the placement edit (an offset and a quarter turn on top of where it stands in the scene, with a
// committed copy that ending an edit returns to).
#include <cstdint>
#include <vector>

#include "camp/CampModel.h"
#include "camp/CampType.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "field/ITouchedObject.h"

namespace Velbrook {

class CampBace : public Engine::Behaviour<CampBace>, public ITouchedObject {
public:
    enum class State { Normal = 0, Edit = 1, Pos = 2, Rotate = 3 };

    CampType type = CampType::Chest;    // set in the scene
    int32_t uniqueID = 0;               // set in the scene; CampData.uniqueID
    Engine::Vector2 touchPos;           // screen pixels of the last touch-down
    bool touched = false;
    int32_t level = 1;
    std::vector<CampModel> modelList;   // ascending by level; set in the scene
    int32_t MaxLevel = 30;
    State currentState = State::Normal;
    Engine::Vector3 editPos;            // metres from defaultPos; y is always 0
    float editRotate = 0;               // degrees added to defaultRotate: 0 or 90
    Engine::Vector3 oldEditPos;         // the committed editPos
    float oldEditRotate = 0;            // the committed editRotate
    Engine::Vector3 defaultPos;         // world position in the scene, taken at creation
    float defaultRotate = 0;            // y Euler angle in the scene, degrees

    bool Changed() const { return changed; }
    void Changed(bool value) { changed = value; }
    bool IsEdit() const { return currentState != State::Normal; }
    bool IsMaxLevel() const { return level >= MaxLevel; }

    // Price of the next level in points: level × level × 100, saturated at the 32-bit bounds (a
    // stored level can be anything, and a wrapped price would make the level free).
    int32_t Cost() const;
    bool CheckLevelUP() const;
    // Pays and raises the level; false (and nothing changed) when too poor or at the top.
    bool ProcLevelUP();
    // The camp menu's level-up: buy, save, show the feedback and the new look.
    void LevelUp();
    int GetNowModel() const;
    Engine::Sprite GetNowTexture() const;
    void UpdateModel();
    void LevelUpCampEffect();

    void SetCampData(int32_t savedLevel, float x, float z, float rotate);
    void SetEdit();
    void SetEditChange();
    void EndEdit();
    void SetMove();
    void SetRotate();
    // `drag` is a world displacement on the ground (y = 0) opposite to the way the building moves.
    void SetEditDrag(Engine::Vector3 drag);

    void TouchDown(Engine::Vector2 pos) override;
    void TouchDrag(Engine::Vector2 pos) override;
    void TouchUp(Engine::Vector2 pos) override;

protected:
    void OnCreate() override;
    void OnLateUpdate() override;

private:
    void Commit();
    void ApplyPosition();
    void ApplyRotation();
    bool changed = false;
};

}  // namespace Velbrook
