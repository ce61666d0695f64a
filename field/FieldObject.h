#pragma once
// An animated thing in the field (a tree that shakes, the lottery machine) that drops one-time
// items when it plays its action: one per anchor, following the anchor as it moves. A touch
// plays once; the lottery hands it several plays, spaced by the rest time. Each play starts the
// object's sound effect.
//
// Animator parameter "state": 0 idle, 1 playing, 2 play finished.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "field/ITouchedObject.h"

namespace Velbrook {

struct FieldObjectAnime {
    Engine::Handle<Engine::GameObject> followObject;  // the anchor a dropped item follows
    Engine::Handle<Engine::GameObject> followAnime;   // shown during the play
};

class FieldObject : public Engine::Behaviour<FieldObject>, public ITouchedObject {
public:
    enum class Type { Animation = 0 };
    enum class State { Idle = 0, Recast = 1 };
    static inline const char* const kItemTemplate = "UI/Prefabs/Item";

    float recast = 300;  // seconds of rest after a play
    std::shared_ptr<std::vector<int32_t>> dropList = std::make_shared<std::vector<int32_t>>();
    std::vector<FieldObjectAnime> followList;
    std::vector<Engine::Handle<Engine::GameObject>> followItem;  // the last play's items, by anchor
    Engine::Handle<Engine::Animator> animator;
    int32_t playCount = 0;
    Type type = Type::Animation;
    State state = State::Idle;
    float recastTime = 0;  // seconds of rest left
    int se = -1;           // the sound effect each play starts (SoundManager's numbers); -1 none

    void TouchDown(Engine::Vector2 pos) override;
    void TouchUp(Engine::Vector2) override {}
    void TouchDrag(Engine::Vector2) override {}
    void SetPlay(int32_t num) { playCount = num; }
    void PlayAction();

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    int AnimState() const { return animator ? animator->GetInteger("state") : 0; }
    void SetAnimState(int v) {
        if (animator) animator->SetInteger("state", v);
    }
};

}  // namespace Velbrook
