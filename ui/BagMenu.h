#pragma once
// The bag window: the items the character carries (one row each: picture, name and count), how
// full the bag is, and the receive button that empties the bag into the collection. While it is
// open the camera eases after the character and the list is rebuilt once a second, so that
// items picked up meanwhile appear. The HUD toggles it (UIManager::OpenBag).
//
// The window's parts are children of its object, found by name at creation; rows are copies of
// the template kRowTemplate, made on demand and never destroyed (surplus rows are hidden).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/TweenAnimation.h"

namespace Velbrook {

class BagMenu : public Engine::Behaviour<BagMenu> {
public:
    static inline const char* const kRowTemplate = "UI/BagRow";
    static constexpr float kFollowDistance = 14;  // metres behind the character, along the view
    static constexpr float kFollowHeight = 8;     // metres: the camera's height while following
    static inline const char* const kPlacement = "video";

    Engine::Handle<Engine::GameObject> lineObj;
    Engine::Handle<Engine::GameObject> windowObj;
    Engine::Handle<TweenAnimation> openAnime;
    Engine::Handle<Engine::RectTransform> content;
    Engine::Handle<Engine::GameObject> itemObj;
    Engine::Handle<Engine::Image> recvButton;
    Engine::Handle<Engine::Text> countText;
    Engine::Handle<Engine::GameObject> player;
    float time = 1;  // seconds to the next list refresh
    bool forceOpend = false;

    // windowObj is active in the hierarchy (so also while the closing tween runs).
    bool IsOpen() const { return windowObj && windowObj->activeInHierarchy(); }
    void Open();
    void Close();
    void UpdateBag();
    // The receive button's press.
    void Recv();

    // "000": at least three digits, more when the number has them; a minus sign before them.
    static std::string Format000(int64_t n);

protected:
    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace Velbrook
