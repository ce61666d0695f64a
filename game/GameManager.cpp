#include "game/GameManager.h"

#include <algorithm>
#include <exception>
#include <set>

#include "records/LocalDataCreater.h"
#include "camp/CampBace.h"
#include "camp/CampManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "field/CameraManager.h"
#include "field/ItemSprite.h"
#include "field/ModelTarget.h"
#include "records/DateStamp.h"

namespace Velbrook {

namespace {
constexpr const char* kItemSpriteFolder = "Items/Textures/Item";

int32_t CapAdd(int32_t a, int32_t b, int32_t cap) {
    int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::min<int64_t>(sum, cap));
}

template <class T>
void EnsureList(RecordList<T>& list) {
    if (!list) list = NewRecordList<T>();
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
    // FIXME: the HUD's level texts and the name window join this start-up when those components
    // exist; until then the name is only read.
    PlayerName = Engine::Runtime::Current().preferences().GetString(kPlayerNameKey, "");
}

void GameManager::OnUpdate() {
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
        playerData->gachaTime += 1;
        CheckGachaTime();
    }
}

void GameManager::OnPause(bool paused) {
    if (paused) {
        SavePlayerData();
    } else {
        ReadPlayerData();
        // FIXME: the backend log-in repeats here once the account component exists.
    }
}

void GameManager::ReadPlayerData() {
    Engine::PreferencesStore& prefs = Engine::Runtime::Current().preferences();
    try {
        LocalDataCreater store(prefs);
        playerData = store.Load<PlayerData>(kSaveKey);
    } catch (const std::exception& e) {
        Engine::Log::Error("read error");
        Engine::Log::Error(e.what());
        // The next save would write over the unreadable value: keep a copy of it first, so that
        // a damaged save can still be looked at or mended rather than lost.
        std::string raw = prefs.GetString(kSaveKey, "");
        if (!raw.empty() && prefs.SetString(kUnreadableKey, raw) == Engine::WriteStatus::Ok)
            Engine::Log::Warning(std::string("kept the unreadable save under ") + kUnreadableKey);
    }
    if (!playerData) {
        playerData = std::make_shared<PlayerData>();
        playerData->gachaCount = 1;
    }
    EnsureList(playerData->campData);
    EnsureList(playerData->decoData);
    EnsureList(playerData->materialData);
    EnsureList(playerData->itemData);
    EnsureList(playerData->bagData);
    if (!playerData->getData) playerData->getData = std::make_shared<Engine::List<int32_t>>();

    if (playerData->saveTime != 0) {
        int32_t elapsed = DateStamp::ElapsedSeconds(playerData->saveTime, Engine::Runtime::Current().clock().Now());
        playerData->gachaTime += elapsed;
        if (elapsed >= 30) {
            // The capacity is that of the buildings as they stand now, before the saved levels
            // are restored below.
            auto& random = Engine::Runtime::Current().random();
            // Once the bag is full no later draw can add anything (and none draws a number), so
            // the loop may stop there: a stamp from long ago would otherwise mean millions of turns.
            for (int32_t i = 0, n = elapsed / 30; i < n; ++i) {
                if (IsBagMax()) break;
                AddBag(random.Range(1, ITEM_TYPE_MAX));
            }
        }
    }
    CheckGachaTime();
    if (CampManager) CampManager->ReadCampData(*playerData);
    UpdateUI();
    loadComplete = true;
}

void GameManager::CheckGachaTime() {
    if (playerData->gachaTime < kGachaPeriod) return;
    int64_t periods = playerData->gachaTime / kGachaPeriod;
    playerData->gachaCount = static_cast<int32_t>(std::min<int64_t>(playerData->gachaCount + periods, INT32_MAX));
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
    playerData->saveTime = DateStamp::FromTime(Engine::Runtime::Current().clock().Now());
    LocalDataCreater store(Engine::Runtime::Current().preferences());
    if (!store.Save(kSaveKey, *playerData))
        Engine::Log::Warning("the save was refused: " + Engine::Runtime::Current().preferences().refusal());
}

void GameManager::UpdateUI() {
    // FIXME: refreshes the HUD once it exists; nothing else shows the record yet.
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
    if (!MasterManager || !MasterManager->ItemMaster) return nullptr;
    return MasterManager->ItemMaster->GetMasterDataByItemID(itemID);
}

void GameManager::AddBag(int32_t itemMasterID) {
    if (!playerData) return;
    if (auto row = MasterRow(itemMasterID)) {
        bool found = false;
        for (auto& entry : *playerData->bagData)
            if (entry && entry->itemMaster && entry->itemMaster->itemID == itemMasterID) {
                entry->num = CapAdd(entry->num, 1, ITEM_MAX);
                found = true;
                break;
            }
        if (!found) {
            auto entry = std::make_shared<ItemNumData>();
            entry->itemMaster = row;
            entry->num = 1;
            playerData->bagData->Add(entry);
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
    if (!playerData) return;
    if (auto row = MasterRow(itemMasterID)) {
        bool found = false;
        for (auto& entry : *playerData->itemData)
            if (entry && entry->itemMaster && entry->itemMaster->itemID == itemMasterID) {
                entry->num = CapAdd(entry->num, num, ITEM_MAX);
                found = true;
                break;
            }
        if (!found) {
            auto entry = std::make_shared<ItemNumData>();
            entry->itemMaster = row;
            entry->num = num;
            playerData->itemData->Add(entry);
        }
    }
    UpdateUI();
    SavePlayerData();
}

void GameManager::RecvBag() {
    // A copy: AddItem saves, and the save must not see the bag half moved into a list it walks.
    std::vector<std::shared_ptr<ItemNumData>> entries(playerData->bagData->begin(), playerData->bagData->end());
    for (const auto& entry : entries)
        if (entry && entry->itemMaster) AddItem(entry->itemMaster->itemID, entry->num);
    playerData->bagData->Clear();
    SavePlayerData();
}

int32_t GameManager::GetBagCount() const {
    int32_t count = 0;
    if (playerData && playerData->bagData)
        for (const auto& entry : *playerData->bagData)
            if (entry) count += entry->num;
    return count;
}

int32_t GameManager::BagCapacity() const {
    int32_t level = CampManager ? CampManager->GetBagLevel() : 1;
    return 2 * level + 5;
}

bool GameManager::IsBagMax() const { return GetBagCount() >= BagCapacity(); }

void GameManager::AddMaterial(int32_t materialID, int32_t num) {
    for (auto& m : *playerData->materialData)
        if (m && m->materialMasterID == materialID) {
            m->num = CapAdd(m->num, num, ITEM_MAX);
            return;
        }
    auto m = std::make_shared<MaterialNumData>();
    m->materialMasterID = materialID;
    m->num = num;
    playerData->materialData->Add(m);
}

void GameManager::AddPoint(int32_t num) {
    AddMaterial(1, num);
    UpdateUI();
    SavePlayerData();
}

std::shared_ptr<Engine::List<std::shared_ptr<MaterialNumData>>> GameManager::GetMaterialByItem() const {
    auto result = std::make_shared<Engine::List<std::shared_ptr<MaterialNumData>>>();
    if (!playerData || !playerData->itemData) return result;
    for (const auto& entry : *playerData->itemData) {
        if (!entry || !entry->itemMaster || !entry->itemMaster->materialData) continue;
        for (const auto& m : *entry->itemMaster->materialData) {
            if (!m) continue;
            // 32-bit arithmetic with wrap-around, as the stored totals have always been counted.
            int32_t add = static_cast<int32_t>(static_cast<uint32_t>(entry->num) * static_cast<uint32_t>(m->num));
            bool found = false;
            for (auto& r : *result)
                if (r->materialMasterID == m->materialMasterID) {
                    r->num = static_cast<int32_t>(static_cast<uint32_t>(r->num) + static_cast<uint32_t>(add));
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
        if (m->materialMasterID == 1) total += m->num;
    if (playerData && playerData->materialData)
        for (const auto& m : *playerData->materialData)
            if (m && m->materialMasterID == 1) total += m->num;
    return static_cast<int32_t>(total);
}

bool GameManager::CheckPoint(int32_t point) const {
    int64_t stock = 0, heldPoints = 0;
    if (playerData && playerData->materialData)
        for (const auto& m : *playerData->materialData)
            if (m && m->materialMasterID == 1) {
                stock = m->num;
                break;
            }
    auto held = GetMaterialByItem();  // named: a temporary would die before the loop
    for (const auto& m : *held)
        if (m->materialMasterID == 1) {
            heldPoints = m->num;
            break;
        }
    return stock + heldPoints >= point;
}

void GameManager::RemoveMaterial(const Engine::List<std::shared_ptr<MaterialNumData>>& cost) {
    for (const auto& due : cost) {
        if (!due) continue;
        const int32_t k = due->materialMasterID;
        int32_t n = due->num;
        while (n > 0) {
            std::shared_ptr<MaterialNumData> stock;
            for (auto& m : *playerData->materialData)
                if (m && m->materialMasterID == k && m->num > 0) {
                    stock = m;
                    break;
                }
            if (stock) {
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
            for (auto& entry : *playerData->itemData)
                if (entry && entry->itemMaster && entry->itemMaster->CheckMaterial(k) && entry->num > 0) {
                    item = entry;
                    break;
                }
            if (!item) break;  // the unpaid rest is dropped
            for (const auto& m : *item->itemMaster->materialData)
                if (m) AddMaterial(m->materialMasterID, m->num);
            item->num = std::max(0, item->num - 1);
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

void GameManager::StartCampEdit(CampBace*) {
    // Editing starts only while the camp menu is in its editing mode; until the camp menu exists
    // that mode cannot be entered, so a touch on a building starts nothing.
}

void GameManager::CheckCameraArea() {
    if (!CameraManager || !CameraManager->Camera()) return;
    Engine::Ray ray = CameraManager->Camera()->ViewportPointToRay({0.5f, 0.5f, 0.5f});
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(ray, hit)) return;
    filterShown = !(CampManager && CampManager->CheckOreArea(hit.point));
    // FIXME: shows or hides the HUD's filter overlay once the HUD exists.
}

void GameManager::EndCampEdit() {
    if (CampManager) CampManager->EndEdit();
}

}  // namespace Velbrook
