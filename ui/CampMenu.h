#pragma once
// The camp window, from which the player develops the camp: the camp page (a row per building
// with its level, the price of the next level, its icon and a level-up button), the decoration
// page (a row per decoration: icon, name, description, price, placed over owned, buy and
// place-from-stock buttons) and the sent-presents page. While it is open the game is in its
// editing mode (IsEdit): buildings and decorations can be selected on the planet and edited
// through the HUD's pop-up. Closing it ends every edit. The HUD toggles it (UIManager::OpenCamp).
//
// The sent-presents page lists the player's own "Present" records (online/PresentRecord.h),
// oldest first and at most kSentLimit, each row with the decoration's icon, the message and how
// often it was read; a row's collect button pays 100 points a read not yet paid, at most 3000 a
// collection, and its delete button deletes the record. One delete or collect is in flight at a
// time (connecting); points are paid only once the backend has stored what was paid. The pop-up's
// present button opens the send window (sendMenu) for the decoration under edit while fewer than
// kSentLimit presents are out.
//
// Its parts are children of its object found by name at creation unless set in the scene; the
// pop-up's editDelete and editPresent buttons (the HUD's) and the send window are set by the
// scene.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Result.h"
#include "engine/services/backend/BackendObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "online/SendMenu.h"
#include "ui/TweenAnimation.h"

namespace Velbrook {

struct DecoData;

class CampMenu : public Engine::Behaviour<CampMenu> {
public:
    enum class State { None = 0, Camp = 1, Deco = 2, Send = 3 };
    static inline const char* const kDecoRowTemplate = "UI/DecoRow";
    static inline const char* const kPresentRowTemplate = "UI/PresentRow";
    // The camp page's rows by index: the ore works, the goods stand, the chest.
    static inline const char* const kCampRowNames[3] = {"Oar", "Goods", "Chest"};
    // Presents one player may have out at a time; also the most the page lists.
    static constexpr int kSentLimit = 20;
    static constexpr int32_t kPointsPerRead = 100;
    static constexpr int32_t kMostPointsPerCollect = 3000;
    static inline const char* const kDeleteMessage = "オクッタモノをさくじょします";
    static inline const char* const kSentLimitMessage =
        "送れるデコの数が上げんになりました。\nキョテンの「オクッタモノ」からいらないデコをけしてもう一度送ってみてください。";

    // A row of the sent-presents page and what its buttons act on.
    struct PresentEntry {
        Engine::Handle<Engine::GameObject> row;
        std::shared_ptr<Engine::BackendObject> record;
        int32_t readCount = 0;  // the record's ReadCount when the row was made
        int32_t getCount = 0;   // ReadCount - PointCount then: reads not yet paid
    };

    Engine::Handle<Engine::GameObject> lineObj;
    Engine::Handle<Engine::GameObject> windowObj;
    Engine::Handle<TweenAnimation> openAnime;
    Engine::Handle<Engine::Text> allpoint;
    std::array<Engine::Handle<Engine::GameObject>, 3> camps;
    Engine::Handle<Engine::GameObject> campObj;
    Engine::Handle<Engine::GameObject> decoObj;
    Engine::Handle<Engine::GameObject> presentObj;
    Engine::Handle<Engine::GameObject> presentItem;
    Engine::Handle<Engine::RectTransform> presentParent;
    Engine::Handle<Engine::GameObject> decoItem;
    Engine::Handle<Engine::Image> campButtorn;
    Engine::Handle<Engine::Image> decoButtorn;
    Engine::Handle<Engine::RectTransform> decoParent;
    Engine::Handle<Engine::Image> editDelete;
    Engine::Handle<Engine::Image> editPresent;
    Engine::Handle<Engine::Button> sendButton;
    Engine::Handle<SendMenu> sendMenu;
    State state = State::None;
    std::vector<Engine::Handle<Engine::GameObject>> decoObjList;  // rows, in the catalogue's order
    std::vector<PresentEntry> presentList;  // the sent-presents page's rows, in the list's order
    bool connecting = false;  // a delete or collect is waiting for the backend

    bool IsOpen() const { return windowObj && windowObj->activeInHierarchy(); }
    bool IsEdit() const { return state != State::None; }

    void Open();
    void Close();
    void SetCampMenu();
    void SetDecoMenu();
    void SetUpDeco();
    void UpdateDeco();
    // Queries the player's sent presents and, on an answer, rebuilds the page's rows; a failed
    // query (or no backend user to ask for) leaves the rows as they are.
    void SetUpPresent();
    // The present button: checks the sending limit, then opens the send window for the
    // decoration under edit and shows the sent-presents page.
    void EditPresent();
    // A sent-presents row's delete (after a yes) and collect buttons, acting on the record and
    // counts the row was made with; ignored while connecting.
    void DeletePresent(PresentEntry entry);
    void CollectPresent(PresentEntry entry);
    // A decoration row's buy and place buttons; each refuses silently what cannot be done.
    void Buy(int32_t decoID);
    void Place(int32_t decoID);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void FindParts();
    void WireTouches();
    void UpdateCamp();
    void TintTabs();
    void DeleteEdited();
    void ShowPresentPage();
    void BuildPresentRows(const std::vector<std::shared_ptr<Engine::BackendObject>>& records);
    // The sent-list query, reported to `done` (not called without a backend user to ask for).
    void FindSent(std::function<void(const Engine::Result<std::vector<std::shared_ptr<Engine::BackendObject>>>&)> done);
};

}  // namespace Velbrook
