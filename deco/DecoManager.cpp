/*
 * Keeps each owned decoration either as a standing object in the world or as a bare id in the
 * stock, and moves copies between the two. Creation looks up the catalogue entry and the camp
 * group, instantiates the model and then sets its placement. Calls such as SetEditDrag and
 * SetEditMove pass input to the selected decoration of the editing group and do nothing outside
 * the Edit state, so StartEdit has to come first. SetupDeco rebuilds both lists from saved
 * records, and GetDecoData turns them back into records.
 */
#include "deco/DecoManager.h"

#include <algorithm>

#include "camp/CampGroup.h"
#include "camp/CampManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/GameManager.h"

namespace Velbrook {

namespace {
// More than this many records of one decoration already in the list stop further ones: the
// record keeps at most 11 of a kind (one past DECO_MAX), which earlier saves rely on.
constexpr int32_t kRecordsOfOneKind = 10;
}  // namespace

// The pointer leads into decoList, so it holds only until that vector is changed.
const DecoData* DecoManager::GetDecoDataById(int32_t id) const {
    for (const auto& d : decoList)
        if (d.uniqueID == id) return &d;
    return nullptr;
}

// Gives plain pointers in a list of their own, so callers may erase from editDecoList or destroy
// objects while walking the result. The handle of an ended object tests false and is skipped.
std::vector<DecoBase*> DecoManager::Standing() const {
    std::vector<DecoBase*> out;
    for (const auto& d : editDecoList)
        if (d) out.push_back(d.Get());
    return out;
}

int32_t DecoManager::GetEditDecoCount(int32_t id) const {
    int32_t n = 0;
    for (DecoBase* d : Standing())
        if (d->decoID == id) ++n;
    return n;
}

int32_t DecoManager::GetStockDecoCount(int32_t id) const {
    return static_cast<int32_t>(std::count(stockDecoList.begin(), stockDecoList.end(), id));
}

// Seven standing and two stocked make 9, so one more is allowed; at 10 the answer is false.
bool DecoManager::CheckCreate(int32_t id) const { return GetStockDecoCount(id) + GetEditDecoCount(id) < DECO_MAX; }

DecoBase* DecoManager::GetEditDeco(int32_t groupID) const {
    for (DecoBase* d : Standing())
        if (d->campGroupID == groupID && d->IsEdit()) return d;
    return nullptr;
}

DecoBase* DecoManager::GetEditDeco() const {
    for (DecoBase* d : Standing())
        if (d->IsEdit()) return d;
    return nullptr;
}

// The new copy is listed before it is given an id or a place, so the caller must run Setup on it
// straight away.
DecoBase* DecoManager::MakeStanding(const DecoData& data) {
    if (!data.model) {
        Engine::Log::Error("decoration " + std::to_string(data.uniqueID) + " has no model");
        return nullptr;
    }
    Engine::GameObject* obj = Engine::Runtime::Current().Instantiate(*data.model, &transform());
    obj->SetActive(true);
    auto* deco = obj->AddComponent<DecoBase>();
    editDecoList.emplace_back(deco);
    return deco;
}

DecoBase* DecoManager::CreateDecoBase(int32_t id) {
    const DecoData* data = GetDecoDataById(id);
    if (!data) return nullptr;
    GameManager* gm = GameManager::Instance();
    // Looked up before anything is instantiated, so a failure leaves no half-made object. A found
    // group also proves gm non-null for the call below.
    CampGroup* group = gm && gm->CampManager ? gm->CampManager->GetGroup(editingGroupID) : nullptr;
    if (!group) {
        Engine::Log::Error("no camp group " + std::to_string(editingGroupID) + " to set a decoration up in");
        return nullptr;
    }
    DecoBase* deco = MakeStanding(*data);
    if (deco) deco->Setup(data->uniqueID, editingGroupID, group->decoPos.x, group->decoPos.z, 0);
    if (deco) gm->WalkwaysChanged();
    return deco;
}

DecoBase* DecoManager::SetStockDeco(int32_t id) {
    auto it = std::find(stockDecoList.begin(), stockDecoList.end(), id);
    if (it == stockDecoList.end() || id <= 0) return nullptr;
    stockDecoList.erase(it);
    return CreateDecoBase(id);
}

// Needs a non-null deco. Its handle goes first, so Standing stops returning the object whenever
// the destruction takes effect; handles of ended objects are swept out as well.
void DecoManager::RemoveStanding(DecoBase* deco) {
    std::erase_if(editDecoList, [deco](const Engine::Handle<DecoBase>& d) { return !d || d.Get() == deco; });
    Engine::Runtime::Current().Destroy(deco->gameObject());
}

void DecoManager::MoveStock() {
    if (state != State::Edit) return;
    DecoBase* deco = GetEditDeco(editingGroupID);
    if (!deco) return;
    // The id is read while the object still exists.
    stockDecoList.push_back(deco->decoID);
    RemoveStanding(deco);
    if (GameManager* gm = GameManager::Instance()) gm->WalkwaysChanged();
}

void DecoManager::StartEdit(int32_t groupID) {
    // Set even when the group has no decoration, since CreateDecoBase places the next copy by this
    // id. The Edit state is entered only if one is found.
    editingGroupID = groupID;
    for (DecoBase* d : Standing()) {
        if (d->campGroupID != groupID) continue;
        d->SetEdit();
        state = State::Edit;
        return;
    }
}

void DecoManager::StartEdit(DecoBase* deco) {
    // Every decoration is edited as one of the first group's, whichever group it stands by.
    editingGroupID = 1;
    if (DecoBase* previous = GetEditDeco()) previous->EndEdit();
    if (deco) deco->SetEdit();
    state = State::Edit;
}

void DecoManager::EndEdit() {
    if (DecoBase* d = GetEditDeco()) d->EndEdit();
    state = State::Normal;
}

void DecoManager::SetEditDrag(Engine::Vector3 drag) {
    if (state != State::Edit) return;
    if (DecoBase* d = GetEditDeco(editingGroupID)) d->SetEditDrag(drag);
}

void DecoManager::SetEditMove() {
    if (state != State::Edit) return;
    if (DecoBase* d = GetEditDeco(editingGroupID)) d->SetMove();
}

void DecoManager::SetEdit() {
    if (state != State::Edit) return;
    if (DecoBase* d = GetEditDeco(editingGroupID)) d->SetEdit();
}

void DecoManager::SetEditRotate() {
    if (state != State::Edit) return;
    if (DecoBase* d = GetEditDeco(editingGroupID)) d->SetRotate();
}

void DecoManager::SetEditChange() {
    if (state != State::Edit) return;
    if (DecoBase* d = GetEditDeco(editingGroupID)) {
        d->SetEditChange();
        if (GameManager* gm = GameManager::Instance()) gm->WalkwaysChanged();
    }
}

void DecoManager::SetupDeco(const RecordList<DecoSaveData>& data) {
    for (DecoBase* d : Standing()) Engine::Runtime::Current().Destroy(d->gameObject());
    editDecoList.clear();
    stockDecoList.clear();
    // A null list therefore leaves nothing standing and nothing stocked.
    if (!data) return;
    for (const auto& d : *data) {
        if (!d) continue;
        if (d->stock) {
            stockDecoList.push_back(d->uniqueID);
            continue;
        }
        const DecoData* def = GetDecoDataById(d->uniqueID);
        if (!def) {
            Engine::Log::Warning("a saved decoration of unknown id " + std::to_string(d->uniqueID) + " was left out");
            continue;
        }
        // editY carries the world z, as GetDecoData stores it.
        if (DecoBase* deco = MakeStanding(*def)) deco->Setup(d->uniqueID, d->groupID, d->editX, d->editY, d->editRotate);
    }
}

RecordList<DecoSaveData> DecoManager::GetDecoData() const {
    auto list = NewRecordList<DecoSaveData>();
    // Standing and stocked records share this count, and the standing ones are added first: with 8
    // standing and 5 stocked, all 8 are kept and then 3 of the stock, making 11.
    auto roomFor = [&list](int32_t id) {
        int32_t same = 0;
        for (const auto& r : *list)
            if (r->uniqueID == id) ++same;
        return same <= kRecordsOfOneKind;
    };
    for (DecoBase* d : Standing()) {
        if (!roomFor(d->decoID)) continue;
        auto r = std::make_shared<DecoSaveData>();
        r->stock = false;
        r->uniqueID = d->decoID;
        r->groupID = d->campGroupID;
        r->editX = d->editPos.x;
        r->editY = d->editPos.z;
        r->editRotate = d->editRotate;
        list->Add(r);
    }
    for (int32_t id : stockDecoList) {
        if (!roomFor(id)) continue;
        auto r = std::make_shared<DecoSaveData>();
        r->stock = true;
        r->uniqueID = id;
        list->Add(r);
    }
    return list;
}

}  // namespace Velbrook
