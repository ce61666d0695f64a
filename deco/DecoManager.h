#pragma once
// The one owner of the decorations: the catalogue, the decorations standing in the world (it
// owns their objects), the stock of owned ones put away, the limit of DECO_MAX copies of one
// decoration, the decoration edit (one selected at a time), and the saved DecoSaveData records.
// Nothing here saves: changes reach the store with the game manager's next save.
#include <cstdint>
#include <vector>

#include "deco/DecoBase.h"
#include "deco/DecoData.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "records/PlayerData.h"

namespace Velbrook {

class DecoManager : public Engine::Behaviour<DecoManager> {
public:
    enum class State { Normal = 0, Edit = 1 };

    static constexpr int32_t DECO_MAX = 10;  // copies of one decoration owned, standing and stocked

    std::vector<DecoData> decoList;  // the catalogue, in menu order; set in the scene
    std::vector<Engine::Handle<DecoBase>> editDecoList;  // standing, in the order they were set up
    std::vector<int32_t> stockDecoList;                  // one id per stocked copy, oldest first
    State state = State::Normal;
    int32_t editingGroupID = 0;

    const DecoData* GetDecoDataById(int32_t id) const;
    bool IsEdit() const { return state == State::Edit; }
    int32_t GetEditDecoCount(int32_t id) const;
    int32_t GetStockDecoCount(int32_t id) const;
    bool CheckCreate(int32_t id) const;
    DecoBase* GetEditDeco(int32_t groupID) const;
    DecoBase* GetEditDeco() const;

    // A new standing copy at the editing group's decoPos, unturned; null for an unknown id or
    // when no camp group has the editing group's id. Charges nothing and checks no limit.
    DecoBase* CreateDecoBase(int32_t id);
    // Takes one copy out of the stock and sets it up as CreateDecoBase does; null when the stock
    // holds none.
    DecoBase* SetStockDeco(int32_t id);
    // Puts the selected decoration of the editing group away; the state stays Edit.
    void MoveStock();

    void StartEdit(int32_t groupID);
    void StartEdit(DecoBase* deco);
    void EndEdit();
    void SetEditDrag(Engine::Vector3 drag);
    void SetEditMove();
    void SetEdit();
    void SetEditRotate();
    void SetEditChange();

    void SetupDeco(const RecordList<DecoSaveData>& data);
    RecordList<DecoSaveData> GetDecoData() const;

private:
    // The standing decorations whose objects still exist (a scene change may have ended some).
    std::vector<DecoBase*> Standing() const;
    DecoBase* MakeStanding(const DecoData& data);
    void RemoveStanding(DecoBase* deco);
};

}  // namespace Velbrook
