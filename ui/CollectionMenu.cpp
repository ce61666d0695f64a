/*
 * Shows which item kinds have been obtained by comparing two lists of the player record: itemData,
 * the entries held, and getData, the ids already seen. A one-second timer redraws the grid from
 * them, while Open only shows the window. Close copies the held ids into getData, so the new-item
 * marks go out at the refresh after it. A press on a cell moves the selection marker there and
 * fills the info panel from the item table.
 */
#include "ui/CollectionMenu.h"

#include <set>
#include <string>
#include <vector>

#include "engine/core/Check.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "ui/TweenAnimation.h"

namespace Velbrook {

namespace {

// For parts the book cannot do without: a missing one fails the check with its path in the
// message. Optional cell children go through ChildNamed, which gives null instead.
Engine::GameObject* Part(const Engine::GameObject& root, const char* path) {
    Engine::Transform* t = root.transform().Find(path);
    VELBROOK_CHECK(t, std::string("the collection book has no part \"") + path + "\"");
    return t->gameObject();
}

template <class T>
T* PartWith(const Engine::GameObject& root, const char* path) {
    T* c = Part(root, path)->GetComponent<T>();
    VELBROOK_CHECK(c, std::string("the collection book's part \"") + path + "\" lacks its component");
    return c;
}

Engine::GameObject* ChildNamed(Engine::Transform& cell, const char* name) {
    Engine::Transform* t = cell.Find(name);
    return t ? t->gameObject() : nullptr;
}

}  // namespace

bool CollectionMenu::IsOpen() const { return windowObj && windowObj->activeInHierarchy(); }

void CollectionMenu::Open() {
    if (IsOpen()) return;
    lineObj->SetActive(true);
    windowObj->SetActive(true);
    openAnime->Play(false);
}

void CollectionMenu::Close() {
    auto* gm = GameManager::Instance();
    if (gm && gm->playerData && gm->playerData->itemData && gm->playerData->getData) {
        PlayerData& record = *gm->playerData;
        for (const auto& entry : *record.itemData) {
            if (!entry || !entry->itemMaster) continue;
            const int32_t id = entry->itemMaster->itemID;
            bool seen = false;
            // Searches getData afresh for each entry, including ids added earlier in this loop, so
            // no id is added twice. With 1 and 2 seen and 2 and 5 held, only 5 is added.
            for (int32_t got : *record.getData) seen = seen || got == id;
            if (!seen) record.getData->Add(id);
        }
    }
    // By its default path the panel lies outside windowObj, so hiding the window would leave it on
    // screen; it is tested and hidden on its own.
    if (infoObj->activeInHierarchy()) PlayBackwardThenHide(infoAnime.Get(), {infoObj});
    if (IsOpen()) PlayBackwardThenHide(openAnime.Get(), {lineObj, windowObj});
}

int32_t CollectionMenu::KindCount() {
    auto* gm = GameManager::Instance();
    if (!gm || !gm->MasterManager || !gm->MasterManager->ItemMaster) return 0;
    // A set, so that ids are counted and not rows: a table with the ids 1, 2 and 2 gives 2.
    std::set<int32_t> ids;
    for (const auto& row : gm->MasterManager->ItemMaster->itemMasterList)
        if (row) ids.insert(row->itemID);
    return static_cast<int32_t>(ids.size());
}

void CollectionMenu::SetUpIcon() {
    auto* gm = GameManager::Instance();
    // Before the game manager's start the record does not exist yet; the next refresh catches up.
    if (!gm || !gm->playerData || !gm->playerData->itemData) return;
    const PlayerData& record = *gm->playerData;
    std::set<int32_t> owned, seen;
    for (const auto& entry : *record.itemData)
        if (entry && entry->itemMaster) owned.insert(entry->itemMaster->itemID);
    // Without a getData list nothing counts as seen, so every held kind that has a cell carries
    // the mark.
    if (record.getData)
        for (int32_t id : *record.getData) seen.insert(id);

    Engine::Transform& grid = content->transform();
    for (int i = 0; i < grid.childCount(); ++i) {
        const int32_t id = i + 1;
        Engine::Transform& cell = *grid.GetChild(i);
        Engine::GameObject* button = ChildNamed(cell, "Button");
        Engine::GameObject* mark = ChildNamed(cell, "Text");
        const bool found = owned.contains(id);
        if (button) {
            button->SetActive(found);
            // The sprite is looked up for found kinds only, and a failed lookup leaves the cell's
            // current picture in place.
            if (found)
                if (auto* image = button->GetComponent<Engine::Image>())
                    if (const Engine::Sprite* sprite = gm->GetItemSprite("Item_" + std::to_string(id))) image->sprite = *sprite;
        }
        // With 2 and 5 held and only 2 seen, cell 5 shows its icon and the mark, cell 2 the icon
        // alone and cell 3 its lock.
        if (mark) mark->SetActive(found && !seen.contains(id));
        if (Engine::GameObject* lock = ChildNamed(cell, "lock")) lock->SetActive(!found);
    }
    allText->text = std::to_string(record.itemData->Count()) + " / " + std::to_string(KindCount());
}

void CollectionMenu::ClickIcon(int32_t itemID) {
    auto* gm = GameManager::Instance();
    if (!gm || !gm->MasterManager || !gm->MasterManager->ItemMaster) return;
    // Only obtained kinds have a pressable cell, and every one of them has a row (the game
    // manager drops rowless entries when it reads the record).
    if (auto row = gm->MasterManager->ItemMaster->GetMasterDataByItemID(itemID)) OpenInfo(*row);
}

void CollectionMenu::OpenInfo(const ItemMasterData& item) {
    auto* gm = GameManager::Instance();
    if (gm)
        if (const Engine::Sprite* sprite = gm->GetItemSprite("Item_" + std::to_string(item.itemID))) infoIcon->sprite = *sprite;
    infoTitle->text = item.itemName.str();
    infoText->text = item.itemInfo.str();
    if (infoNum) {
        // Stays 0 when the record is not there or has no entry for this item.
        int32_t num = 0;
        if (gm && gm->playerData && gm->playerData->itemData)
            for (const auto& entry : *gm->playerData->itemData)
                if (entry && entry->itemMaster && entry->itemMaster->itemID == item.itemID) num = entry->num;
        infoNum->text = "× " + std::to_string(num);
    }
    // A press while the panel is shown only changes its content: the panel does not pop again.
    if (!infoObj->activeInHierarchy()) {
        infoObj->SetActive(true);
        infoAnime->Play(false);
    }
}

void CollectionMenu::OnCreate() {
    // Has to come first: the lines below use the handles without testing them.
    FindParts();
    windowObj->SetActive(false);
    targetObj->SetActive(false);
    infoObj->SetActive(false);
    openAnime->SetUp();
    infoAnime->SetUp();
    WireCells();
}

void CollectionMenu::OnUpdate() {
    time -= static_cast<float>(Engine::Time::deltaTime);
    if (time < 0) {
        SetUpIcon();
        // Set back to a full second instead of raised by one, so a frame of five seconds causes
        // one refresh and not several in a row.
        time = 1;
    }
}

void CollectionMenu::FindParts() {
    const Engine::GameObject& self = *gameObject();
    if (!lineObj) lineObj = Part(self, "lineObj");
    if (!windowObj) windowObj = Part(self, "windowObj");
    if (!openAnime) {
        openAnime = self.GetComponent<TweenAnimation>();
        VELBROOK_CHECK(openAnime, "the collection book has no open animation on its object");
    }
    if (!infoAnime) infoAnime = PartWith<TweenAnimation>(self, "infoAnime");
    if (!content) content = PartWith<Engine::RectTransform>(self, "windowObj/scroll/viewport/content");
    if (!targetObj) targetObj = Part(self, "windowObj/targetObj");
    if (!infoObj) infoObj = Part(self, "infoAnime/infoObj");
    if (!infoIcon) infoIcon = PartWith<Engine::Image>(self, "infoAnime/infoObj/infoIcon");
    if (!infoTitle) infoTitle = PartWith<Engine::Text>(self, "infoAnime/infoObj/infoTitle");
    if (!infoText) infoText = PartWith<Engine::Text>(self, "infoAnime/infoObj/infoText");
    if (!allText) allText = PartWith<Engine::Text>(self, "windowObj/allText");
    // The one part that may be missing, so it is looked up without a check; OpenInfo tests the
    // handle before writing to it.
    if (!infoNum)
        if (Engine::Transform* t = self.transform().Find("infoAnime/infoObj/infoNum")) infoNum = t->gameObject()->GetComponent<Engine::Text>();
}

// Wires the cells that exist at creation; a cell added to the grid later would get no listener.
// Each listener keeps its child index, so the order of the cells must not change afterwards.
void CollectionMenu::WireCells() {
    Engine::Transform& grid = content->transform();
    Engine::Handle<CollectionMenu> self(this);
    for (int i = 0; i < grid.childCount(); ++i) {
        Engine::GameObject* button = ChildNamed(*grid.GetChild(i), "Button");
        if (!button) continue;
        if (auto* b = button->GetComponent<Engine::Button>())
            b->onClick.AddListener([self, i] {
                if (self) self->PressCell(i);
            });
    }
}

void CollectionMenu::PressCell(int index) {
    Engine::Transform& grid = content->transform();
    // The index was fixed when the cells were wired, so it is tested against the children the grid
    // has now.
    if (index >= grid.childCount()) return;
    targetObj->SetActive(true);
    // Hangs the marker inside the pressed cell, so it scrolls along with it and the grid's own
    // child count and order, on which the ids depend, stay as they are. Keeping the local
    // position, not the world one, puts it at the same spot in whichever cell is pressed.
    targetObj->transform().SetParent(grid.GetChild(index), /*worldPositionStays=*/false);
    ClickIcon(index + 1);
}

}  // namespace Velbrook
