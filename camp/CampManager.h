#pragma once
// The owner of the camp: finds the buildings and groups, answers the level queries the rest of
// the game rests on (bag size, income, open area), pays the automatic income, forwards the edit
// commands to the editing group, and converts buildings to and from the saved CampData.
#include <cstdint>
#include <vector>

#include "camp/CampBace.h"
#include "camp/CampGroup.h"
#include "camp/CampType.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "records/PlayerData.h"

namespace Velbrook {

class CampManager : public Engine::Behaviour<CampManager> {
public:
    enum class State { Normal = 0, Edit = 1 };
    using CampType = Velbrook::CampType;

    float AutoMaterialTime = 60;                 // seconds between income payments
    static constexpr float CampEditArea = 5.0f;  // metres around the editing group's decoPos
    float autoMaterialAddTime = 0;               // seconds towards the next payment; never saved
    std::vector<Engine::Handle<CampBace>> CampList;
    std::vector<Engine::Handle<CampGroup>> CampGroupList;
    State state = State::Normal;

    bool IsEdit() const { return state == State::Edit; }
    int32_t GetChestLevel() const;
    int32_t GetBagLevel() const;
    int32_t GetOarLevel() const;
    // 2 × level + 5 items, saturated (a stored level can be anything).
    int32_t GetBagMax() const;
    CampBace* GetCamp(CampType type) const;
    CampBace* GetOreCamp() const { return GetCamp(CampType::Oar); }
    CampGroup* GetGroup(int32_t id) const;
    CampGroup* GetFirstGroup() const;
    CampGroup* GetEditGroup() const;

    // Inside the editing group's edit area (3D distance to its decoPos below 5 m).
    bool IsArea(Engine::Vector3 pos) const;
    // Inside the ore works' open area, measured on the ground plane:
    // distance < (level + 1) × 2.6 + 4.0 metres.
    bool CheckOreArea(Engine::Vector3 target) const;
    // In float from the start: level + 1 would overflow at the top of the stored range.
    static float OreAreaRadius(int32_t oreLevel) { return (static_cast<float>(oreLevel) + 1.0f) * 2.6f + 4.0f; }

    void SetFirstTargetCamp();
    void SetEditCamp(CampBace* camp);
    void SetEditDrag(Engine::Vector3 drag);
    void SetEditMove();
    void SetEdit();
    void SetEditRotate();
    void SetEditChange();
    void EndEdit();

    void ReadCampData(const PlayerData& data);
    RecordList<CampData> GetCampData() const;

    // The buildings in the scene's search order, found anew (the lists may not be filled yet).
    static std::vector<CampBace*> FindCamps();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    int32_t LevelOf(CampType type) const;
    // The editing group, which exists whenever state is Edit (see SetFirstTargetCamp).
    CampGroup& EditGroup() const;
};

}  // namespace Velbrook
