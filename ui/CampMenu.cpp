/*
 * Runs a window of three pages, with state saying which one is current. At creation the handles
 * are filled, the listeners attached and the decoration rows built, in that order; from then on
 * OnUpdate rewrites the camp or decoration rows while the window is open. The sent-presents rows
 * change only when a backend query answers, and a delete or a collect ends by asking again.
 * Changing page goes together with starting or ending the game manager's camp and decoration
 * edits.
 */
#include "ui/CampMenu.h"

#include <algorithm>
#include <limits>
#include <string>
#include <type_traits>

#include "camp/CampBace.h"
#include "camp/CampGroup.h"
#include "camp/CampManager.h"
#include "deco/DecoManager.h"
#include "engine/core/Runtime.h"
#include "engine/services/backend/BackendSystem.h"
#include "field/CameraManager.h"
#include "field/InputExtensions.h"
#include "game/GameManager.h"
#include "game/MaterialMaster.h"
#include "online/PresentRecord.h"
#include "ui/UIManager.h"

namespace Velbrook {

namespace {

// Gives null when the path leads nowhere, so the helpers below can treat a missing child as
// nothing to do.
Engine::GameObject* PartObject(Engine::GameObject& root, const char* path) {
    Engine::Transform* t = root.transform().Find(path);
    return t ? t->gameObject() : nullptr;
}

template <class T>
T* Part(Engine::GameObject& root, const char* path) {
    Engine::GameObject* obj = PartObject(root, path);
    return obj ? obj->GetComponent<T>() : nullptr;
}

void Show(const Engine::Handle<Engine::GameObject>& obj, bool shown) {
    if (obj) obj->SetActive(shown);
}

// Serves handles to components by switching the object that carries them. A handle to a GameObject
// goes to the plain overload above, which C++ prefers to a template on an equal match.
template <class T>
void Show(const Engine::Handle<T>& widget, bool shown) {
    if (widget) widget->gameObject()->SetActive(shown);
}

void SetText(Engine::GameObject& row, const char* path, const std::string& text) {
    if (auto* label = Part<Engine::Text>(row, path)) label->text = text;
}

void ShowPart(Engine::GameObject& row, const char* path, bool shown) {
    if (Engine::GameObject* obj = PartObject(row, path)) obj->SetActive(shown);
}

// Fills an empty handle and never overwrites a set one. A path that is not there leaves the handle
// empty, which is why the menu tests its parts before use.
template <class T>
void FindPart(Engine::Handle<T>& field, Engine::GameObject& root, const char* path) {
    if (field) return;  // set in the scene
    Engine::GameObject* obj = PartObject(root, path);
    if (!obj) return;
    // A GameObject is itself the target, while any other T is a component to fetch from it; the
    // choice is made at compile time.
    if constexpr (std::is_same_v<T, Engine::GameObject>) field = obj;
    else field = obj->GetComponent<T>();
}

// The tab of the page shown takes the page's colour, as if the page hung from it.
const Engine::Color kTabShown{0.984f, 0.953f, 0.886f, 1};  // #fbf3e2
const Engine::Color kTabBehind{0.945f, 0.863f, 0.706f, 1};  // #f1dcb4

// Runs in step with kCampRowNames and camps: index 1 is the row named "Goods" and CampType::Goods.
// Reordering one of the three alone would make a row show and level up the wrong building.
const CampType kCampRowTypes[3] = {CampType::Oar, CampType::Goods, CampType::Chest};

// Pins a 64-bit value to the 32-bit range instead of letting the cast wrap: 2147483647 - (-1) is
// 2147483648 and comes out as 2147483647.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

void CampMenu::FindParts() {
    Engine::GameObject& self = *gameObject();
    auto find = [&self](auto& field, const char* path) { FindPart(field, self, path); };
    find(lineObj, "lineObj");
    find(windowObj, "windowObj");
    if (!openAnime) openAnime = self.GetComponent<TweenAnimation>();
    find(allpoint, "windowObj/campObj/allpoint");
    for (size_t i = 0; i < camps.size(); ++i) {
        const std::string path = std::string("windowObj/campObj/rows/") + kCampRowNames[i];
        find(camps[i], path.c_str());
    }
    find(campObj, "windowObj/campObj");
    find(decoObj, "windowObj/decoObj");
    find(presentObj, "windowObj/presentObj");
    find(presentParent, "windowObj/presentObj/scroll/viewport/content");
    find(decoParent, "windowObj/decoObj/scroll/viewport/content");
    find(campButtorn, "windowObj/tabs/campButtorn");
    find(decoButtorn, "windowObj/tabs/decoButtorn");
    find(sendButton, "windowObj/tabs/sendButton");
    Engine::Resources& resources = Engine::Runtime::Current().resources();
    if (!decoItem) decoItem = resources.LoadTemplate(kDecoRowTemplate);
    if (!presentItem) presentItem = resources.LoadTemplate(kPresentRowTemplate);
}

void CampMenu::OnCreate() {
    FindParts();
    Show(lineObj, false);
    Show(windowObj, false);
    Show(editDelete, false);
    Show(editPresent, false);
    if (openAnime) openAnime->SetUp();
    WireTouches();
    SetUpDeco();
    // These set the pages' own active flags under the hidden window, so Open only has to show the
    // window to bring up the camp page.
    Show(campObj, true);
    Show(decoObj, false);
    Show(presentObj, false);
}

// Attaches the listeners once, at creation. They capture a handle instead of a raw this, because a
// button can belong to another object and be pressed after this menu is gone; an empty handle ends
// the callback.
void CampMenu::WireTouches() {
    Engine::Handle<CampMenu> me = this;
    for (size_t i = 0; i < camps.size(); ++i) {
        if (!camps[i]) continue;
        auto* level = Part<Engine::Button>(*camps[i], "button/level");
        if (!level) continue;
        const CampType type = kCampRowTypes[i];
        level->onClick.AddListener([me, type] {
            GameManager* gm = GameManager::Instance();
            if (!me || !gm || !gm->CampManager) return;
            if (CampBace* camp = gm->CampManager->GetCamp(type)) camp->LevelUp();
            me->UpdateCamp();
        });
    }
    // Gives a plain Image a click. The action receives the live menu as an argument, so the
    // lambdas passed in need no capture of their own.
    auto touch = [me](const Engine::Handle<Engine::Image>& image, auto action) {
        if (!image) return;
        Input::InputExtensions::OnTouchEvent(image.Get())->clickEvent.Subscribe([me, action](const Input::TouchEventArgs&) {
            if (me) action(*me);
        });
    };
    touch(campButtorn, [](CampMenu& menu) {
        menu.SetCampMenu();
        if (GameManager* gm = GameManager::Instance()) gm->StartCampEdit(nullptr);
    });
    touch(decoButtorn, [](CampMenu& menu) {
        menu.SetDecoMenu();
        if (GameManager* gm = GameManager::Instance()) gm->StartDecoEdit();
    });
    touch(editDelete, [](CampMenu& menu) { menu.DeleteEdited(); });
    touch(editPresent, [](CampMenu& menu) { menu.EditPresent(); });
    if (sendButton)
        sendButton->onClick.AddListener([me] {
            if (!me) return;
            if (GameManager* gm = GameManager::Instance()) {
                // The sent-presents page has no edit of its own, so whichever of the two was
                // running is ended before it appears.
                gm->EndCampEdit();
                gm->EndDecoEdit();
            }
            me->ShowPresentPage();
        });
}

// Does nothing when the window is already active, so a repeated call restarts neither the
// animation nor the edit. Without a game manager the window still opens, but no edit begins.
void CampMenu::Open() {
    if (IsOpen()) return;
    Show(lineObj, true);
    Show(windowObj, true);
    if (openAnime) openAnime->Play(false);
    // Only the state is set and no page is switched: OnCreate and Close both leave the camp page
    // as the active one.
    state = State::Camp;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->StartCampEdit(nullptr);
    // Read after StartCampEdit, so the camera goes to the building under edit at this point; with
    // none, the camera is left alone here.
    CampGroup* group = gm->CampManager ? gm->CampManager->GetEditGroup() : nullptr;
    if (group && group->GetEditCamp() && gm->CameraManager) gm->CameraManager->SetEdit(group->GetEditPos());
}

void CampMenu::Close() {
    if (GameManager* gm = GameManager::Instance()) {
        gm->EndCampEdit();
        gm->EndDecoEdit();
    }
    // Has to come before state is cleared: SetCampMenu sets state to Camp when it leaves another
    // page, so in the opposite order IsEdit would stay true after closing.
    SetCampMenu();
    state = State::None;
    if (IsOpen()) PlayBackwardThenHide(openAnime.Get(), {lineObj, windowObj});
}

// Closes the send window even when the camp page is already current, and only then returns early.
// Coming from the decoration page it also hides the two pop-up buttons that SetDecoMenu showed.
void CampMenu::SetCampMenu() {
    if (sendMenu) sendMenu->Close();
    if (state == State::Camp) return;
    Show(campObj, true);
    Show(decoObj, false);
    Show(presentObj, false);
    Show(editDelete, false);
    Show(editPresent, false);
    state = State::Camp;
    TintTabs();
}

// Switches the page only; starting the edit is left to the caller, as the tab's listener does with
// StartDecoEdit right after this.
void CampMenu::SetDecoMenu() {
    if (sendMenu) sendMenu->Close();
    if (state == State::Deco) return;
    Show(editPresent, true);
    Show(campObj, false);
    Show(presentObj, false);
    Show(decoObj, true);
    Show(editDelete, true);
    state = State::Deco;
    TintTabs();
}

// Derives the three colours from state, so callers assign state first.
void CampMenu::TintTabs() {
    if (campButtorn) campButtorn->color = state == State::Camp ? kTabShown : kTabBehind;
    if (decoButtorn) decoButtorn->color = state == State::Deco ? kTabShown : kTabBehind;
    if (sendButton)
        if (auto* tab = sendButton->GetComponent<Engine::Image>()) tab->color = state == State::Send ? kTabShown : kTabBehind;
}

// None and Send fall through both branches: the first has no page to refresh, and the
// sent-presents page is rebuilt from backend answers instead.
void CampMenu::OnUpdate() {
    if (!IsOpen()) return;
    if (state == State::Camp) UpdateCamp();
    else if (state == State::Deco) UpdateDeco();
}

void CampMenu::UpdateCamp() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->CampManager) return;
    if (allpoint) allpoint->text = UIManager::FormatPoints(gm->GetPoint());
    for (size_t i = 0; i < camps.size(); ++i) {
        CampBace* camp = gm->CampManager->GetCamp(kCampRowTypes[i]);
        if (!camps[i] || !camp) continue;
        Engine::GameObject& row = *camps[i];
        SetText(row, "level_num", std::to_string(camp->level));
        // The price as the camp menu has always shown it: level squared times 100, in 64 bits so
        // that no stored level wraps it.
        const int64_t level = camp->level;
        // The price follows the current level: level 3 gives 3 * 3 * 100 = 900.
        SetText(row, "button/point", std::to_string(level * level * 100));
        if (auto* icon = Part<Engine::Image>(row, "icon")) icon->sprite = camp->GetNowTexture();
        // The button area has three outcomes: level-up offered, locked below the maximum, or
        // locked at the maximum. The continue keeps the lock lines further down from undoing the
        // first.
        if (camp->CheckLevelUP()) {
            ShowPart(row, "button/level", true);
            ShowPart(row, "button/lock", false);
            continue;
        }
        if (camp->level < camp->MaxLevel) {
            SetText(row, "button/lock/lock_text", "ロック");
        } else {
            SetText(row, "button/lock/lock_text", "さいだい");
            // Blanks the price written earlier in this same pass, as there is no next level to pay
            // for.
            SetText(row, "button/point", "");
        }
        ShowPart(row, "button/level", false);
        ShowPart(row, "button/lock", true);
    }
}

// Builds one row per catalogue entry and keeps it at the entry's index in decoObjList, which
// UpdateDeco relies on. The list is not cleared first, so this is meant to run once: a second call
// would append a set that UpdateDeco does not reach.
void CampMenu::SetUpDeco() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->DecoManager || !decoItem || !decoParent) return;
    Engine::Handle<CampMenu> me = this;
    for (const DecoData& d : gm->DecoManager->decoList) {
        Engine::GameObject* row = Engine::Runtime::Current().Instantiate(*decoItem, &decoParent->transform(), false);
        decoObjList.emplace_back(row);
        row->SetActive(true);
        row->name = "Deco" + std::to_string(d.uniqueID);
        if (auto* icon = Part<Engine::Image>(*row, "icon")) icon->sprite = d.decoIcon;
        SetText(*row, "title", d.decoName);
        SetText(*row, "info", d.decoInfo);
        SetText(*row, "button/point", std::to_string(d.point));
        // The listeners keep the id instead of a reference to d, so a press does not depend on the
        // catalogue entry staying at the same address.
        const int32_t id = d.uniqueID;
        if (auto* buy = Part<Engine::Button>(*row, "button/level")) {
            buy->onClick.RemoveAllListeners();
            buy->onClick.AddListener([me, id] {
                if (me) me->Buy(id);
            });
        }
        if (auto* place = Part<Engine::Button>(*row, "button2/level")) {
            place->onClick.RemoveAllListeners();
            place->onClick.AddListener([me, id] {
                if (me) me->Place(id);
            });
        }
    }
}

void CampMenu::UpdateDeco() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->DecoManager) return;
    const DecoManager& decos = *gm->DecoManager;
    // Pairs row i with catalogue entry i and stops at the shorter list, so nothing is touched when
    // SetUpDeco returned before building rows.
    for (size_t i = 0; i < decos.decoList.size() && i < decoObjList.size(); ++i) {
        if (!decoObjList[i]) continue;
        Engine::GameObject& row = *decoObjList[i];
        const DecoData& d = decos.decoList[i];
        const int32_t placed = decos.GetEditDecoCount(d.uniqueID);
        const int32_t stock = decos.GetStockDecoCount(d.uniqueID);
        // With 2 placed and 3 in stock this reads "2 / 5". The sum is made in 64 bits so that two
        // large counts cannot overflow it.
        SetText(row, "button2/space", std::to_string(placed) + " / " + std::to_string(int64_t{placed} + stock));
        // Buying is locked once placed plus stock reaches DECO_MAX, or when the points do not
        // cover the price.
        ShowPart(row, "button/lock", int64_t{placed} + stock > DecoManager::DECO_MAX - 1 || !gm->CheckPoint(d.point));
        ShowPart(row, "button2/lock", stock == 0);
    }
}

// Repeats the tests behind UpdateDeco's lock, because the row shows only the state at its last
// refresh. The decoration is created before the points are taken, so a failed creation costs
// nothing.
void CampMenu::Buy(int32_t decoID) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->DecoManager) return;
    DecoManager& decos = *gm->DecoManager;
    const DecoData* d = decos.GetDecoDataById(decoID);
    if (!d) return;
    if (int64_t{decos.GetStockDecoCount(decoID)} + decos.GetEditDecoCount(decoID) > DecoManager::DECO_MAX - 1) return;
    if (!gm->CheckPoint(d->point)) return;
    DecoBase* deco = decos.CreateDecoBase(decoID);
    if (!deco) return;
    Engine::List<std::shared_ptr<MaterialNumData>> price;
    auto entry = std::make_shared<MaterialNumData>();
    entry->materialMasterID = kPointMaterialID;
    entry->num = d->point;
    price.Add(entry);
    gm->RemoveMaterial(price);
    gm->StartDecoEdit(deco);
}

// Uses a decoration already owned, so no price is taken. When the stock is empty or SetStockDeco
// gives nothing, no edit starts.
void CampMenu::Place(int32_t decoID) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->DecoManager) return;
    if (gm->DecoManager->GetStockDecoCount(decoID) == 0) return;
    if (DecoBase* deco = gm->DecoManager->SetStockDeco(decoID)) gm->StartDecoEdit(deco);
}

void CampMenu::DeleteEdited() {
    if (state != State::Deco) return;
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->DecoManager) return;
    gm->DecoManager->MoveStock();
    // Started again without naming a decoration, just as when the decoration tab is pressed, since
    // the decoration page is still showing.
    gm->StartDecoEdit();
}

// ------------------------------------------------------------------ sent presents

void CampMenu::ShowPresentPage() {
    Show(campObj, false);
    Show(decoObj, false);
    Show(presentObj, true);
    // Only sends the query; rows from an earlier visit stay until its answer replaces them.
    SetUpPresent();
    state = State::Send;
    TintTabs();
}

void CampMenu::FindSent(std::function<void(const Engine::Result<std::vector<std::shared_ptr<Engine::BackendObject>>>&)> done) {
    namespace P = PresentRecord;
    Engine::BackendService& backend = Engine::Backend();
    const auto user = backend.CurrentUserName();
    if (!user || user->empty()) return;
    backend.Find(Engine::BackendQuery(P::kClass)
                     .WhereEqualTo(P::kUserName, *user)
                     .OrderByAscending(P::kCreateDate)
                     .Limit(kSentLimit),
                 std::move(done));
}

void CampMenu::SetUpPresent() {
    Engine::Handle<CampMenu> me = this;
    FindSent([me](const Engine::Result<std::vector<std::shared_ptr<Engine::BackendObject>>>& found) {
        if (me && found.ok()) me->BuildPresentRows(found.value());
    });
}

void CampMenu::BuildPresentRows(const std::vector<std::shared_ptr<Engine::BackendObject>>& records) {
    namespace P = PresentRecord;
    // Hidden at once, so that the layout and the player see only the new rows; destroyed at the
    // end of the frame.
    for (const PresentEntry& old : presentList)
        if (old.row) {
            old.row->SetActive(false);
            Engine::Runtime::Current().Destroy(old.row.Get());
        }
    // Emptied before the checks below, so an early return leaves no entries for destroyed rows.
    presentList.clear();
    GameManager* gm = GameManager::Instance();
    if (!presentItem || !presentParent || !gm || !gm->DecoManager) return;
    Engine::Handle<CampMenu> me = this;
    for (const auto& record : records) {
        if (!record) continue;
        PresentEntry entry;
        entry.record = record;
        entry.readCount = P::Int(*record, P::kReadCount);
        // 12 reads with 5 already paid leave 7 to collect. A PointCount above the ReadCount gives
        // a negative number, which the buttons below treat like zero.
        entry.getCount = Clamp32(int64_t{entry.readCount} - P::Int(*record, P::kPointCount));
        Engine::GameObject* row = Engine::Runtime::Current().Instantiate(*presentItem, &presentParent->transform(), false);
        row->SetActive(true);
        row->name = "Present" + std::to_string(presentList.size());
        entry.row = row;
        // A decoration this game does not know (a newer game's) shows no icon rather than a blank
        // square; its row can still be deleted and collected.
        const DecoData* deco = gm->DecoManager->GetDecoDataById(P::Int(*record, P::kDecoId));
        if (auto* icon = Part<Engine::Image>(*row, "icon")) {
            if (deco) icon->sprite = deco->decoIcon;
            icon->gameObject()->SetActive(deco != nullptr);
        }
        SetText(*row, "message", P::Text(*record, P::kMessage));
        SetText(*row, "read_num", std::to_string(entry.readCount));
        if (auto* del = Part<Engine::Button>(*row, "delete_button")) {
            del->onClick.RemoveAllListeners();
            // Holds its own copy of the entry, so a press works on the counts this row was made
            // with and does not reach into presentList. It has to be taken before the entry is
            // moved into the list.
            del->onClick.AddListener([me, entry] {
                if (me) me->DeletePresent(entry);
            });
        }
        if (auto* collect = Part<Engine::Button>(*row, "read_button")) {
            collect->onClick.RemoveAllListeners();
            collect->onClick.AddListener([me, entry] {
                if (me) me->CollectPresent(entry);
            });
        }
        ShowPart(*row, "read_button", entry.getCount > 0);
        ShowPart(*row, "no_read_icon", entry.getCount <= 0);
        presentList.push_back(std::move(entry));
    }
}

void CampMenu::DeletePresent(PresentEntry entry) {
    if (connecting || !entry.record) return;
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->UIManager || !gm->UIManager->commonDialog) return;
    Engine::Handle<CampMenu> me = this;
    gm->UIManager->commonDialog->Open(
        kDeleteMessage,
        [me, record = entry.record] {
            // Tested again when the player says yes, because a collect may have started while the
            // dialog was open.
            if (!me || me->connecting) return;
            me->connecting = true;
            Engine::Backend().Delete(record, [me](const Engine::Result<void>&) {
                if (!me) return;
                me->connecting = false;
                // Runs after a failed delete too, so the page follows what the backend holds and
                // not what was asked of it.
                me->SetUpPresent();
            });
        },
        [] {});
}

void CampMenu::CollectPresent(PresentEntry entry) {
    if (connecting || !entry.record) return;
    // Raised before the request goes out and lowered in its answer, so a second press in between
    // cannot pay the same reads twice.
    connecting = true;
    // PointCount moves up to the reads this row was made with, so reads that arrive later remain
    // to be collected.
    entry.record->Set(PresentRecord::kPointCount, entry.readCount);
    // 7 unpaid reads pay 700 points; 45 would make 4500 and are held to 3000, although all 45 are
    // then recorded as paid. The product is made in 64 bits because a large count times 100 does
    // not fit in 32.
    const int32_t points = static_cast<int32_t>(
        std::min<int64_t>(int64_t{entry.getCount} * kPointsPerRead, kMostPointsPerCollect));
    Engine::Handle<CampMenu> me = this;
    Engine::Backend().Save(entry.record, [me, points](const Engine::Result<void>& saved) {
        if (!me) return;
        me->connecting = false;
        // Paid only once the backend holds the new PointCount: a failed save leaves the reads
        // unpaid there, so paying anyway would pay them again at every try.
        if (saved.ok() && points > 0)
            if (GameManager* gm = GameManager::Instance()) gm->AddPoint(points);
        me->SetUpPresent();
    });
}

// Asks the backend at each press instead of counting presentList, which may be empty or out of
// date when the sent-presents page has not been visited.
void CampMenu::EditPresent() {
    Engine::Handle<CampMenu> me = this;
    FindSent([me](const Engine::Result<std::vector<std::shared_ptr<Engine::BackendObject>>>& found) {
        if (!me || !found.ok()) return;
        GameManager* gm = GameManager::Instance();
        // The answer comes frames later: when no decoration is under edit by then (the window
        // closed or another page showed meanwhile, each of which ends the edit) the press is
        // dropped, rather than a send window opened for nothing over a window that may be shut.
        DecoBase* deco = gm && gm->DecoManager ? gm->DecoManager->GetEditDeco() : nullptr;
        // A non-null deco also means that gm is set, so the lines below use gm without testing it.
        if (!deco) return;
        // The query is capped at kSentLimit, so the count can reach 20 but not pass it: 19 records
        // let the send window open, 20 bring up the message.
        if (static_cast<int>(found.value().size()) >= kSentLimit) {
            if (gm->UIManager && gm->UIManager->commonDialog) gm->UIManager->commonDialog->Open(kSentLimitMessage, nullptr);
            return;
        }
        // Taken before the edit ends, while it is still the decoration under edit.
        if (me->sendMenu) me->sendMenu->Open(deco);
        gm->EndCampEdit();
        gm->EndDecoEdit();
        me->ShowPresentPage();
    });
}

}  // namespace Velbrook
