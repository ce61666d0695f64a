/*
 * Alternates between Idle and Recast: an idle object with plays pending uses one up, drops its
 * items and rests for recast seconds before the next. Touches and SetPlay only set playCount;
 * OnUpdate starts the play on a later idle frame. Outside the frame in which a rest ends, items
 * still in the field are moved to their anchors.
 */
#include "field/FieldObject.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "field/ItemSprite.h"
#include "field/SoundManager.h"
#include "game/GameManager.h"

namespace Velbrook {

void FieldObject::OnCreate() { animator = GetComponent<Engine::Animator>(); }

void FieldObject::TouchDown(Engine::Vector2) {
    // A touch while resting is ignored, not remembered.
    if (state == State::Idle) playCount = 1;
}

void FieldObject::OnUpdate() {
    bool rested = false;
    if (state == State::Recast) {
        recastTime -= static_cast<float>(Engine::Time::deltaTime);
        if (recastTime < 0) {
            // The finished value 2 lasts until the next update, where the Idle branch puts it back
            // to 0. PlayAction needs that 0 to start the animation again.
            if (AnimState() == 1) SetAnimState(2);
            state = State::Idle;
            for (auto& f : followList)
                if (f.followAnime) f.followAnime->SetActive(false);
            rested = true;
        }
    } else if (state == State::Idle) {
        SetAnimState(0);
        if (playCount >= 1) {
            --playCount;
            auto& random = Engine::Runtime::Current().random();
            // The spread about the vertical axis grows with the plays still to come.
            for (auto& f : followList)
                if (f.followAnime) {
                    // With three plays queued the factor runs 2, 1, 0: a draw of 5 turns the
                    // anchor 10 degrees, then another draw counts once, and the last play stands
                    // straight. A single touch therefore gives no turn.
                    float r = static_cast<float>(random.Range(-10, 10));
                    f.followAnime->transform().SetRotation(Engine::Quaternion::Euler(0, r * static_cast<float>(playCount), 0));
                }
            PlayAction();
        }
    }
    if (rested) return;
    // Items pair with anchors by index. The item list is empty before the first play and shorter
    // if a template failed to load, and a taken item leaves an empty handle.
    for (size_t i = 0; i < followItem.size() && i < followList.size(); ++i)
        if (followItem[i] && followList[i].followObject)
            followItem[i]->transform().SetPosition(followList[i].followObject->transform().position());
}

void FieldObject::PlayAction() {
    if (state != State::Idle) return;
    if (AnimState() == 0) SetAnimState(1);
    // The rest begins before any template is loaded, so a play that fails to drop items still
    // costs the full rest.
    state = State::Recast;
    recastTime = recast;
    if (se >= 0)
        if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(se);
    if (type != Type::Animation) return;
    // The previous play's items are only forgotten: those not taken stay in the field.
    followItem.clear();
    Engine::Runtime& rt = Engine::Runtime::Current();
    GameManager* gm = GameManager::Instance();
    for (auto& f : followList) {
        Engine::GameObject* templ = rt.resources().LoadTemplate(kItemTemplate);
        if (!templ) {
            Engine::Log::Error(std::string("no field-item template at ") + kItemTemplate);
            return;
        }
        Engine::GameObject* obj = rt.Instantiate(*templ);
        followItem.emplace_back(obj);
        if (f.followAnime) f.followAnime->SetActive(true);
        if (f.followObject) obj->transform().SetPosition(f.followObject->transform().position());
        if (auto* item = obj->GetComponent<ItemSprite>()) {
            item->SetOnceData(dropList);
            // Listing the item here lets the world picker find it when a touch lands nearby.
            if (gm) gm->ItemList.emplace_back(item);
        }
    }
}

}  // namespace Velbrook
