#pragma once
// The collection book: one cell per item kind, the icon of every kind the player has ever
// obtained, a new-item mark on kinds obtained since the book was last closed, the count of kinds
// obtained, and an info panel for the last pressed icon. The HUD's drawer toggles it.
//
// The cell at child index i of `content` stands for the item id i + 1; each cell has a child
// "Button" (the icon, pressable) and a child "Text" (the new-item mark), and may have a child
// "lock" (the look of a kind not found yet, shown exactly when "Button" is hidden).
//
// The grid is refreshed once a second whether the book is open or not, so a kind obtained while
// it is closed shows as new at most a second later. Close() marks every obtained kind as seen,
// also when the book was never opened (the HUD's return button closes every menu); the record
// is not saved here, the game manager's next save stores it.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "records/ItemMasterData.h"

namespace Engine {
class Image;
class RectTransform;
class Text;
}  // namespace Engine

namespace Velbrook {

class TweenAnimation;

class CollectionMenu : public Engine::Behaviour<CollectionMenu> {
public:
    // Unset parts are found when the component is created, by these child paths of its object
    // (the names of content/UI/CollectionMenu.json); openAnime is the player on the object itself.
    Engine::Handle<Engine::GameObject> lineObj;     // "lineObj": shown and hidden with the window
    Engine::Handle<Engine::GameObject> windowObj;   // "windowObj"
    Engine::Handle<TweenAnimation> openAnime;       // on this object
    Engine::Handle<TweenAnimation> infoAnime;       // "infoAnime"
    Engine::Handle<Engine::RectTransform> content;  // "windowObj/scroll/viewport/content": the cells
    Engine::Handle<Engine::GameObject> targetObj;   // "windowObj/targetObj": the selection marker
    Engine::Handle<Engine::GameObject> infoObj;     // "infoAnime/infoObj": the info panel
    Engine::Handle<Engine::Image> infoIcon;         // "infoAnime/infoObj/infoIcon"
    Engine::Handle<Engine::Text> infoTitle;         // "infoAnime/infoObj/infoTitle": item name
    Engine::Handle<Engine::Text> infoText;          // "infoAnime/infoObj/infoText": description
    Engine::Handle<Engine::Text> allText;           // "windowObj/allText": kinds obtained / all kinds
    float time = 1;  // seconds to the next grid refresh
    // "infoAnime/infoObj/infoNum": how many of the shown item the collection holds, "×" and the
    // count; optional.
    Engine::Handle<Engine::Text> infoNum;

    bool IsOpen() const;
    void Open();
    void Close();
    void SetUpIcon();
    void ClickIcon(int32_t itemID);
    void OpenInfo(const ItemMasterData& item);

    // The denominator of allText: the distinct item ids of the item table.
    static int32_t KindCount();

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void FindParts();
    void WireCells();
    void PressCell(int index);
};

}  // namespace Velbrook
