#pragma once
// The game scene's central component: owns the player record, reads it at scene start and on
// resume (granting the time away), runs the lottery clock, saves on pause and after every change,
// and holds the rules for the bag, the collection, the materials and the points.
//
// Saves happen exactly at: an item picked into the collection (AddItem), an item put into the bag
// with AddBagWithSave, each bag entry moved by RecvBag and once more after it, AddPoint, a paid
// cost (RemoveMaterial), a camp level-up, the application pause, and a resume that follows a
// refused save. Lottery ticks, offline bag items and direct record edits reach the store only
// with the next save.
//
// A store that cannot be read leaves its save as it is (a fresh record is played, never stored
// over it); that, or a refused save, is told to the player once a session in the message dialog,
// and the log says why.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Singleton.h"
#include "engine/core/Check.h"
#include "engine/core/GameObject.h"
#include "engine/core/List.h"
#include "engine/core/Object.h"
#include "engine/core/Sprite.h"
#include "game/MasterManager.h"
#include "records/PlayerData.h"

namespace Velbrook {

class AdsShow;
class CampManager;
class CampBace;
class CameraManager;
class DecoBase;
class DecoManager;
class ItemSprite;
class ModelTarget;
class UIManager;

class GameManager : public Singleton<GameManager> {
public:
    static constexpr int32_t ITEM_TYPE_MAX = 157;  // one past the highest random item id
    static constexpr int32_t ITEM_MAX = 1000000000;  // ceiling of every stored count
    static constexpr int64_t kGachaPeriod = 21600;  // seconds of gachaTime per banked draw
    static constexpr int32_t kGachaBankMax = 5;
    static inline const char* const kSaveKey = "savedata";
    static inline const char* const kUnreadableKey = "savedata.unreadable";
    static inline const char* const kPlayerNameKey = "PLAYER_NAME_KEY";
    // What the player is told, once a session, when the store refuses a save or cannot be read.
    static inline const char* const kSaveRefusedMessage =
        "セーブできませんでした。\n空き容量やファイルの権限を\n確かめてください。";
    static inline const char* const kStoreUnreadableMessage =
        "セーブデータを読み込めませんでした。\n今回のプレイはセーブされません。";

    Engine::Handle<Velbrook::MasterManager> MasterManager;  // set in the scene
    Engine::Handle<Velbrook::CampManager> CampManager;      // set in the scene
    Engine::Handle<Velbrook::CameraManager> CameraManager;  // set in the scene
    Engine::Handle<Velbrook::DecoManager> DecoManager;      // set in the scene
    Engine::Handle<Velbrook::UIManager> UIManager;          // the HUD; set in the scene
    std::shared_ptr<PlayerData> playerData;
    std::vector<Engine::Sprite> itemSprites;
    // The field items: those of the scene at its start, plus the ones field objects drop.
    std::vector<Engine::Handle<ItemSprite>> ItemList;
    static inline int32_t itemUpdateCount = 0;  // cursor of the field-item refresh; never saved
    Engine::Handle<Velbrook::ModelTarget> targetModelManager;  // set in the scene
    Engine::Handle<Engine::GameObject> targetModel;
    Engine::Handle<Engine::GameObject> itemSphere;  // template of the field items' marker; set in the scene
    float timeStart = 0;  // seconds of game time towards the lottery clock's next whole second
    bool loadComplete = false;
    // The latest save was refused by the store, which therefore holds an older record.
    bool lastSaveRefused = false;
    std::string PlayerName;
    Engine::Handle<Velbrook::AdsShow> AdsShow_;  // the rewarded videos; set in the scene
    int32_t SearchArea = 0;  // set in the scene; no rule reads it

    // The current record. Replaced at every ReadPlayerData but the one after a refused save:
    // keep no references across a resume.
    const std::shared_ptr<PlayerData>& PlayerSaveData() const { return playerData; }
    // Write-only: the object the edit highlight follows (null clears it).
    void TargetModel(Engine::GameObject* obj);

    // Reads the stored record and grants the time away. After a refused save the record in
    // memory is newer than the stored one: it is kept (and saved again) instead.
    void ReadPlayerData();
    void SavePlayerData();
    void CheckGachaTime();
    void UpdateUI();
    void DebugArea();

    // --- goods
    void AddBag(int32_t itemMasterID);
    void AddBagWithSave(int32_t itemMasterID);
    void RandomAddBag();
    void AddItem(int32_t itemMasterID, int32_t num);
    void RecvBag();
    int32_t GetBagCount() const;
    bool IsBagMax() const;
    void AddMaterial(int32_t materialID, int32_t num);
    void AddPoint(int32_t num);
    std::shared_ptr<Engine::List<std::shared_ptr<MaterialNumData>>> GetMaterialByItem() const;
    int32_t GetPoint() const;
    bool CheckPoint(int32_t point) const;
    void RemoveMaterial(const Engine::List<std::shared_ptr<MaterialNumData>>& cost);
    const Engine::Sprite* GetItemSprite(const std::string& sprite) const;

    // --- edit entry points: at most one of camp editing and decoration editing runs, and only
    // while the camp menu is in its editing mode (UIManager::IsCampEdit).
    void StartCampEdit(CampBace* campBace);  // null: the group the camp manager picks
    void EndCampEdit();
    void StartDecoEdit();  // the first camp group's decorations
    void StartDecoEdit(DecoBase* deco);
    void EndDecoEdit();
    // Whether the view's centre lies outside the open area (the HUD's filter overlay); unchanged
    // when the centre ray hits nothing.
    void CheckCameraArea();
    bool filterShown = false;
    // A building or decoration now stands somewhere else, or one came or went: the character's
    // walkways are built again once, before the next frame's walking (a build takes tens of
    // milliseconds on the whole field, so only placements a player confirmed ask for one).
    void WalkwaysChanged() { walkwaysChanged = true; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnPause(bool paused) override;

private:
    bool walkwaysChanged = false;
    bool CampMenuEditing() const;
    int32_t UnitsToBreakAtOnce(const ItemNumData& item, int32_t materialID, int32_t due) const;
    // The record, which exists from the end of the first ReadPlayerData on (see CompleteRecord).
    // The goods rules run only after it: the scene's start reads the record before any update.
    PlayerData& Record() const {
        VELBROOK_CHECK(playerData, "a rule reached the player record before its first read");
        return *playerData;
    }
    void LoadStoredRecord();
    // The message dialog, once a session: a second trouble with the save says nothing new. Waits
    // for the dialog while it shows another message.
    void TellPlayerOnce(const char* message);
    void ShowPendingNotice();
    void CompleteRecord();
    void GrantOfflineProgress();
    std::shared_ptr<ItemMasterData> MasterRow(int32_t itemID) const;
    int64_t BagTotal() const;
    int32_t BagCapacity() const;

    bool playerTold = false;     // of a trouble with the save, in this session
    std::string pendingNotice;   // waiting for the dialog
};

}  // namespace Velbrook
