#include "game/GameManager.h"

#include <algorithm>
#include <exception>
#include <set>

#include "records/LocalDataCreater.h"
#include "camp/CampBace.h"
#include "camp/CampManager.h"
#include "deco/DecoManager.h"
#include "online/AppManager.h"
#include "engine/core/Check.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "field/CameraManager.h"
#include "field/ItemSprite.h"
#include "field/ModelTarget.h"
#include "game/Saturating.h"
#include "ui/UIManager.h"
#include "records/DateStamp.h"

namespace Velbrook {

namespace {
constexpr const char* kItemSpriteFolder = "Items/Textures/Item";

// a + b, but no higher than cap (a stored count above the cap comes down to it).
int32_t CapAdd(int32_t a, int32_t b, int32_t cap) { return SaturateToInt32(std::min<int64_t>(int64_t{a} + b, cap)); }

// Makes an absent list empty and drops the null entries a damaged save can hold; returns how
// many it dropped.
template <class T>
int DropNulls(std::shared_ptr<Engine::List<T>>& list) {
    if (!list) list = std::make_shared<Engine::List<T>>();
    int dropped = 0;
    while (list->Remove(nullptr)) ++dropped;
    return dropped;
}

// An item entry is kept only with its row, and the row with a material list without nulls.
int DropRowlessItems(RecordList<ItemNumData>& list) {
    int dropped = DropNulls(list);
    std::vector<std::shared_ptr<ItemNumData>> rowless;
    for (const auto& entry : *list)
        if (!entry->itemMaster) rowless.push_back(entry);
        else dropped += DropNulls(entry->itemMaster->materialData);
    for (const auto& entry : rowless) list->Remove(entry);
    return dropped + static_cast<int>(rowless.size());
}
}  // namespace

void GameManager::OnCreate() {
    itemSprites = Engine::Runtime::Current().resources().LoadAllSprites(kItemSpriteFolder);
}

void GameManager::OnStart() {
    if (MasterManager) MasterManager->SetUp();
    ReadPlayerData();
    ItemList.clear();
    for (ItemSprite* item : Engine::Runtime::Current().FindObjectsOfType<ItemSprite>(true)) ItemList.emplace_back(item);
    if (UIManager) UIManager->UpdateCamp();
    auto storedName = Engine::Runtime::Current().preferences().ReadString(kPlayerNameKey);
    if (!storedName) {
        // The answer could not be stored either: the store refuses writes after a failed read.
        Engine::Log::Warning("the player's name cannot be read: " + storedName.error());
        return;
    }
    PlayerName = storedName->value_or("");
    // Asked at every start until a name is stored; the window sits under the first-start slides.
    if (PlayerName.empty() && UIManager && UIManager->NameInput) {
        Engine::Handle<GameManager> self = this;
        UIManager->NameInput->Open([self](const std::string& name) {
            if (!self) return;
            self->PlayerName = name;
            Engine::PreferencesStore& prefs = Engine::Runtime::Current().preferences();
            if (prefs.SetString(kPlayerNameKey, name) != Engine::WriteStatus::Ok) {
                Engine::Log::Warning("the player's name was refused: " + prefs.refusal());
                self->TellPlayerOnce(kSaveRefusedMessage);
            }
        });
    }
}

void GameManager::OnUpdate() {
    if (walkwaysChanged) {
        walkwaysChanged = false;
        if (auto* surface = Engine::Runtime::Current().FindObjectOfType<Engine::NavMeshSurface>()) surface->BuildNavMesh();
    }
    if (!pendingNotice.empty()) ShowPendingNotice();
    ItemList.erase(std::remove_if(ItemList.begin(), ItemList.end(), [](const auto& h) { return !h; }), ItemList.end());
    // Four visits a frame in turn; with fewer items one is visited several times.
    for (int i = 0; i < 4 && !ItemList.empty(); ++i) {
        if (++itemUpdateCount >= static_cast<int32_t>(ItemList.size())) itemUpdateCount = 0;
        if (ItemSprite* item = ItemList[static_cast<size_t>(itemUpdateCount)].Get()) item->UpdateRender();
    }
    // The lottery clock runs whether or not the field holds items.
    timeStart += static_cast<float>(Engine::Time::deltaTime);
    if (timeStart >= 1.0f) {
        timeStart -= 1.0f;
        playerData->gachaTime = AddSaturated(playerData->gachaTime, int64_t{1});
        CheckGachaTime();
    }
}

void GameManager::OnPause(bool paused) {
    if (paused) {
        SavePlayerData();
    } else {
        ReadPlayerData();
        if (auto* account = Engine::Runtime::Current().FindObjectOfType<AppManager>()) account->Login();
    }
}

void GameManager::ReadPlayerData() {
    // A refused save leaves an older record in the store; reading it would take back everything
    // since. The record in memory is then the newest there is: keep it and store it again.
    const bool keepInMemory = lastSaveRefused;
    if (keepInMemory)
        Engine::Log::Warning("the last save was refused: the record in memory is kept instead of the stored one, and saved again");
    else
        LoadStoredRecord();
    if (!playerData) {
        playerData = std::make_shared<PlayerData>();
        playerData->gachaCount = 1;
    }
    CompleteRecord();
    GrantOfflineProgress();
    CheckGachaTime();
    if (CampManager) CampManager->ReadCampData(*playerData);
    if (DecoManager) DecoManager->SetupDeco(playerData->decoData);
    // The walkways of the scene's start know only the scene's own placements.
    bool moved = DecoManager && !DecoManager->editDecoList.empty();
    for (const auto& c : *playerData->campData) moved = moved || c->editX != 0 || c->editY != 0 || c->editRotate != 0;
    if (moved) WalkwaysChanged();
    UpdateUI();
    loadComplete = true;
    if (keepInMemory) SavePlayerData();
}

void GameManager::LoadStoredRecord() {
    Engine::PreferencesStore& prefs = Engine::Runtime::Current().preferences();
    try {
        LocalDataCreater store(prefs);
        playerData = store.Load<PlayerData>(kSaveKey);
    } catch (const StoreReadError& e) {
        Engine::Log::Error("read error");
        Engine::Log::Error(e.what());
        // Nothing can be copied out of a store that cannot be read; the save stays where it is,
        // as it is, for mending. The record in memory (a fresh one at the start) is played on
        // but never stored over it: the store refuses every write after a failed read.
        Engine::Log::Warning("the save is left in the store as it is: nothing is written to the store in this session");
        TellPlayerOnce(kStoreUnreadableMessage);
    } catch (const std::exception& e) {
        Engine::Log::Error("read error");
        Engine::Log::Error(e.what());
        // The next save would write over the unreadable value: keep a copy of it first, so that
        // a damaged save can still be looked at or mended rather than lost.
        auto raw = prefs.ReadString(kSaveKey);
        if (raw && raw->has_value() && !(*raw)->empty() && prefs.SetString(kUnreadableKey, **raw) == Engine::WriteStatus::Ok)
            Engine::Log::Warning(std::string("kept the unreadable save under ") + kUnreadableKey);
    }
}

void GameManager::TellPlayerOnce(const char* message) {
    if (playerTold) return;
    playerTold = true;
    pendingNotice = message;
    ShowPendingNotice();
}

void GameManager::ShowPendingNotice() {
    if (UIManager && UIManager->commonDialog && UIManager->commonDialog->Open(pendingNotice, [] {})) pendingNotice.clear();
}

void GameManager::CompleteRecord() {
    PlayerData& p = *playerData;
    int dropped = DropNulls(p.campData) + DropNulls(p.decoData) + DropNulls(p.materialData) +
                  DropRowlessItems(p.itemData) + DropRowlessItems(p.bagData);
    if (!p.getData) p.getData = std::make_shared<Engine::List<int32_t>>();
    if (dropped > 0) Engine::Log::Warning("the save held " + std::to_string(dropped) + " empty entries; they were dropped");
    // From here on, for as long as the scene lives: the record exists, every list of it exists,
    // no list holds a null entry, and every item entry has its row with a material list. The
    // rules below and the camp rely on this and do not test it again; only ReadPlayerData
    // replaces the record, and it passes here first.
    VELBROOK_CHECK(p.campData && p.decoData && p.materialData && p.itemData && p.bagData && p.getData, "the record's lists");
}

void GameManager::GrantOfflineProgress() {
    if (playerData->saveTime == 0) return;
    int32_t elapsed = DateStamp::ElapsedSeconds(playerData->saveTime, Engine::Runtime::Current().clock().Now());
    playerData->gachaTime = AddSaturated(playerData->gachaTime, int64_t{elapsed});
    if (elapsed < 30) return;
    // The capacity is that of the buildings as they stand now, before the saved levels are
    // restored by ReadPlayerData.
    auto& random = Engine::Runtime::Current().random();
    // Once the bag is full no later draw can add anything (and none draws a number), so the loop
    // may stop there: a stamp from long ago would otherwise mean millions of turns.
    for (int32_t i = 0, n = elapsed / 30; i < n; ++i) {
        if (IsBagMax()) break;
        AddBag(random.Range(1, ITEM_TYPE_MAX));
    }
}

void GameManager::CheckGachaTime() {
    if (playerData->gachaTime < kGachaPeriod) return;
    int64_t periods = playerData->gachaTime / kGachaPeriod;
    playerData->gachaCount = SaturateToInt32(playerData->gachaCount + periods);
    if (playerData->gachaCount > kGachaBankMax) {
        playerData->gachaCount = kGachaBankMax;
        playerData->gachaTime = 0;
    }
    // The period count is at most gachaTime / 21600, so the product fits the 64-bit field.
    playerData->gachaTime -= periods * kGachaPeriod;
    if (playerData->gachaTime < 0) playerData->gachaTime = 0;
}

void GameManager::SavePlayerData() {
    if (!loadComplete) return;
    if (CampManager) playerData->campData = CampManager->GetCampData();
    if (DecoManager) playerData->decoData = DecoManager->GetDecoData();
    playerData->saveTime = DateStamp::FromTime(Engine::Runtime::Current().clock().Now());
    LocalDataCreater store(Engine::Runtime::Current().preferences());
    lastSaveRefused = !store.Save(kSaveKey, *playerData);
    if (lastSaveRefused) {
        Engine::Log::Warning("the save was refused: " + Engine::Runtime::Current().preferences().refusal());
        TellPlayerOnce(kSaveRefusedMessage);
    }
}

void GameManager::UpdateUI() {
    if (playerData && UIManager) UIManager->UpdateUI(*playerData);
}

void GameManager::DebugArea() {
    std::set<std::string> names;  // sorted, without duplicates
    for (ItemSprite* item : Engine::Runtime::Current().FindObjectsOfType<ItemSprite>(true)) {
        Engine::GameObject* area = item->Area.Get();
        if (!area) continue;
        Engine::Transform* parent = area->transform().parent();
        names.insert((parent ? parent->gameObject()->name : std::string()) + "_" + area->name);
    }
    for (const auto& n : names) Engine::Log::Info(n);
}

void GameManager::TargetModel(Engine::GameObject* obj) {
    targetModel = obj;
    if (targetModelManager) targetModelManager->SetModel(obj);
}

// ------------------------------------------------------------------ goods

std::shared_ptr<ItemMasterData> GameManager::MasterRow(int32_t itemID) const {
    if (!MasterManager) return nullptr;  // a bare test scene; the table itself always exists
    return MasterManager->ItemMaster->GetMasterDataByItemID(itemID);
}

void GameManager::AddBag(int32_t itemMasterID) {
    if (auto row = MasterRow(itemMasterID)) {
        bool found = false;
        for (auto& entry : *Record().bagData)
            if (entry->itemMaster->itemID == itemMasterID) {
                entry->num = CapAdd(entry->num, 1, ITEM_MAX);
                found = true;
                break;
            }
        if (!found) {
            auto entry = std::make_shared<ItemNumData>();
            entry->itemMaster = row;
            entry->num = 1;
            Record().bagData->Add(entry);
        }
    }
    UpdateUI();
}

void GameManager::AddBagWithSave(int32_t itemMasterID) {
    AddBag(itemMasterID);
    UpdateUI();
    SavePlayerData();
}

void GameManager::RandomAddBag() { AddBag(Engine::Runtime::Current().random().Range(1, ITEM_TYPE_MAX)); }

void GameManager::AddItem(int32_t itemMasterID, int32_t num) {
    if (auto row = MasterRow(itemMasterID)) {
        bool found = false;
        for (auto& entry : *Record().itemData)
            if (entry->itemMaster->itemID == itemMasterID) {
                entry->num = CapAdd(entry->num, num, ITEM_MAX);
                found = true;
                break;
            }
        if (!found) {
            auto entry = std::make_shared<ItemNumData>();
            entry->itemMaster = row;
            entry->num = num;
            Record().itemData->Add(entry);
        }
    }
    UpdateUI();
    SavePlayerData();
}

void GameManager::RecvBag() {
    // A copy: AddItem saves, and the save must not see the bag half moved into a list it walks.
    std::vector<std::shared_ptr<ItemNumData>> entries(Record().bagData->begin(), Record().bagData->end());
    for (const auto& entry : entries) AddItem(entry->itemMaster->itemID, entry->num);
    Record().bagData->Clear();
    SavePlayerData();
}

// Counted in 64 bits: a bag of a few entries near the cap would overflow 32.
int64_t GameManager::BagTotal() const {
    int64_t count = 0;
    for (const auto& entry : *Record().bagData) count += entry->num;
    return count;
}

int32_t GameManager::GetBagCount() const { return SaturateToInt32(BagTotal()); }

int32_t GameManager::BagCapacity() const {
    // Without a camp (a bare test scene) the capacity is that of level 1, as with no goods stand.
    return CampManager ? CampManager->GetBagMax() : 2 * 1 + 5;
}

bool GameManager::IsBagMax() const { return BagTotal() >= BagCapacity(); }

void GameManager::AddMaterial(int32_t materialID, int32_t num) {
    for (auto& m : *Record().materialData)
        if (m->materialMasterID == materialID) {
            m->num = CapAdd(m->num, num, ITEM_MAX);
            return;
        }
    auto m = std::make_shared<MaterialNumData>();
    m->materialMasterID = materialID;
    m->num = num;
    Record().materialData->Add(m);
}

void GameManager::AddPoint(int32_t num) {
    AddMaterial(kPointMaterialID, num);
    UpdateUI();
    SavePlayerData();
}

std::shared_ptr<Engine::List<std::shared_ptr<MaterialNumData>>> GameManager::GetMaterialByItem() const {
    auto result = std::make_shared<Engine::List<std::shared_ptr<MaterialNumData>>>();
    for (const auto& entry : *Record().itemData) {
        for (const auto& m : *entry->itemMaster->materialData) {
            // Saturated: counts and amounts are stored numbers, and their product or the total
            // of a few of them leaves 32 bits long before the counts reach their ceiling.
            const int32_t add = MulSaturated(entry->num, m->num);
            bool found = false;
            for (auto& r : *result)
                if (r->materialMasterID == m->materialMasterID) {
                    r->num = AddSaturated(r->num, add);
                    found = true;
                    break;
                }
            if (!found) {
                auto r = std::make_shared<MaterialNumData>();
                r->materialMasterID = m->materialMasterID;
                r->num = add;
                result->Add(r);
            }
        }
    }
    return result;
}

int32_t GameManager::GetPoint() const {
    int64_t total = 0;
    auto held = GetMaterialByItem();  // named: a temporary would die before the loop
    for (const auto& m : *held)
        if (m->materialMasterID == kPointMaterialID) total += m->num;
    for (const auto& m : *Record().materialData)
        if (m->materialMasterID == kPointMaterialID) total += m->num;
    return SaturateToInt32(total);
}

bool GameManager::CheckPoint(int32_t point) const {
    int64_t stock = 0, heldPoints = 0;
    for (const auto& m : *Record().materialData)
        if (m->materialMasterID == kPointMaterialID) {
            stock = m->num;
            break;
        }
    auto held = GetMaterialByItem();  // named: a temporary would die before the loop
    for (const auto& m : *held)
        if (m->materialMasterID == kPointMaterialID) {
            heldPoints = m->num;
            break;
        }
    return stock + heldPoints >= point;  // 64 bits: two 32-bit amounts cannot overflow it
}

// How many units of `item` paying `due` of material k breaks down before it next looks at the
// stock. Breaking one unit at a time is the rule. A batch gives the same stock, counts and
// payment as long as no ceiling cuts an addition short: every unit's yield lands in material
// k's first stock entry and is paid out of the stock before the next unit, so the sums are
// linear and yielding the units together, then paying, comes to the same. Hence the batch's
// yield of k stays under the stock's ceiling, and rows with a negative amount (which could take
// back what the ceiling cut from another material) go one unit at a time. Without the batch a crafted save (a price near 2^31
// paid in 1-point items) would take a billion turns of the loop.
int32_t GameManager::UnitsToBreakAtOnce(const ItemNumData& item, int32_t k, int32_t due) const {
    int64_t yield = 0;  // of material k, per unit
    for (const auto& m : *item.itemMaster->materialData) {
        if (m->num < 0) return 1;
        if (m->materialMasterID == k) yield += m->num;
    }
    yield = std::min<int64_t>(yield, ITEM_MAX);
    const int64_t needed = (int64_t{due} + yield - 1) / yield;  // yield > 0: CheckMaterial(k) holds
    const int64_t most = std::min<int64_t>(item.num, ITEM_MAX / yield);
    return static_cast<int32_t>(std::clamp<int64_t>(needed, 1, std::max<int64_t>(most, 1)));
}

void GameManager::RemoveMaterial(const Engine::List<std::shared_ptr<MaterialNumData>>& cost) {
    for (const auto& due : cost) {
        if (!due) continue;
        const int32_t k = due->materialMasterID;
        int32_t n = due->num;
        while (n > 0) {
            std::shared_ptr<MaterialNumData> stock;
            for (auto& m : *Record().materialData)
                if (m->materialMasterID == k && m->num > 0) {
                    stock = m;
                    break;
                }
            if (stock) {
                // Both are above 0 here, so the difference stays in range.
                int32_t left = stock->num - n;
                if (left >= 0) {
                    stock->num = left;
                    n = 0;
                    break;
                }
                stock->num = 0;
                n = -left;
            }
            std::shared_ptr<ItemNumData> item;
            for (auto& entry : *Record().itemData)
                if (entry->itemMaster->CheckMaterial(k) && entry->num > 0) {
                    item = entry;
                    break;
                }
            if (!item) break;  // the unpaid rest is dropped
            const int32_t units = UnitsToBreakAtOnce(*item, k, n);
            for (const auto& m : *item->itemMaster->materialData)
                AddMaterial(m->materialMasterID, MulSaturated(m->num, units));
            item->num -= units;
        }
    }
    SavePlayerData();
    UpdateUI();
}

const Engine::Sprite* GameManager::GetItemSprite(const std::string& sprite) const {
    for (const auto& s : itemSprites)
        if (s.name == sprite) return &s;
    return nullptr;
}

// ------------------------------------------------------------------ edit entry points

bool GameManager::CampMenuEditing() const { return UIManager && UIManager->IsCampEdit(); }

void GameManager::StartCampEdit(CampBace* campBace) {
    if (!CampMenuEditing()) return;
    EndDecoEdit();
    if (!CampManager) return;
    CampManager->SetEditCamp(campBace);
    CampGroup* group = CampManager->GetEditGroup();
    if (!group || !group->GetEditCamp()) return;
    if (CameraManager) CameraManager->SetEdit(group->GetEditPos());
    CheckCameraArea();
    UIManager->SetEditStart();
    if (UIManager->campMenu) UIManager->campMenu->SetCampMenu();
}

void GameManager::StartDecoEdit() {
    if (!CampMenuEditing()) return;
    EndCampEdit();
    EndDecoEdit();
    CampGroup* group = CampManager ? CampManager->GetFirstGroup() : nullptr;
    if (!group || !DecoManager) return;
    DecoManager->StartEdit(group->uniqueID);
    if (CameraManager) CameraManager->SetEdit(group->GetEditPos());
    // Without a decoration to select the edit state and the camera move stay, the pop-up does not.
    if (!DecoManager->GetEditDeco(group->uniqueID)) return;
    UIManager->SetEditStart();
    if (UIManager->campMenu) UIManager->campMenu->SetDecoMenu();
}

void GameManager::StartDecoEdit(DecoBase* deco) {
    if (!CampMenuEditing()) return;
    EndCampEdit();
    if (!DecoManager) return;
    DecoManager->EndEdit();
    DecoManager->StartEdit(deco);
    // Decorations are edited from the first group's standpoint, whichever group they stand by.
    if (CameraManager)
        if (CampGroup* first = CampManager ? CampManager->GetFirstGroup() : nullptr) CameraManager->SetEdit(first->GetEditPos());
    UIManager->SetEditStart();
    if (UIManager->campMenu) UIManager->campMenu->SetDecoMenu();
}

void GameManager::EndDecoEdit() {
    if (DecoManager) DecoManager->EndEdit();
    if (CameraManager) CameraManager->SetNormal();
    if (UIManager) UIManager->EndCampEdit();
    TargetModel(nullptr);
}

void GameManager::CheckCameraArea() {
    if (!CameraManager || !CameraManager->Camera()) return;
    Engine::Ray ray = CameraManager->Camera()->ViewportPointToRay({0.5f, 0.5f, 0.5f});
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(ray, hit)) return;
    filterShown = !(CampManager && CampManager->CheckOreArea(hit.point));
    if (UIManager) UIManager->DrawFilter(filterShown);
}

void GameManager::EndCampEdit() {
    if (CampManager) CampManager->EndEdit();
}

}  // namespace Velbrook
