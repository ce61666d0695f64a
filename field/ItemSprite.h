#pragma once
// A collectable item in the field: a camera-facing picture that is shown inside the ore works'
// reach, taken by a tap (into the collection) or by the character (into the bag), and drawn
// afresh from its area's list after its wait. One-time items are destroyed when taken.
//
// States: shown (renderer on), hidden by reach (renderer off, not waiting), waiting (IsDelay).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Velbrook {

class ItemSprite : public Engine::Behaviour<ItemSprite> {
public:
    int32_t itemMasterID = 0;  // 0: none
    std::shared_ptr<std::vector<int32_t>> dropList = std::make_shared<std::vector<int32_t>>();
    float popTime = 0;         // seconds
    bool IsDelay = false;
    float delayTime = 0;       // seconds left of the wait, counted down at each refresh visit
    int32_t priority = 0;
    bool once = false;
    Engine::Handle<Engine::GameObject> itemSphere;  // the marker, a child of this item
    Engine::Handle<Engine::GameObject> Area;        // the area object that configured the item

    // The picture is drawn: the item is visible and can be taken.
    bool IsEnable() const;

    void SetAreaData(Engine::GameObject* area, int32_t areaPriority, std::shared_ptr<std::vector<int32_t>> drop,
                     float areaPopTime);
    void SetOnceData(std::shared_ptr<std::vector<int32_t>> drop);
    void RePop();
    void SetEnable(bool flag);
    // A visit of the game manager's round: advances the wait, or else refreshes the reach.
    void UpdateRender();
    // Shown exactly when inside the ore works' current reach. Runs at every visit, and once when
    // the scene starts (at the item's start and when an area configures it).
    void RefreshReach();
    // Takes the item when the touched ground point lies within 2 m of it on the ground plane.
    void CheckGetArea(Engine::Vector3 point);
    void UseItem();
    void AddBag();

    static constexpr float kTapReach = 2.0f;  // metres, on the ground plane
    // The sparkle played where an item is taken, by tap or by the character (EffectManager's).
    static inline const char* const kTakenEffect = "take_effect";
    static constexpr float kTakenEffectSeconds = 1.0f;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void Sparkle() const;
};

}  // namespace Velbrook
