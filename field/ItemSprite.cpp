#include "field/ItemSprite.h"

#include "camp/CampManager.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "field/EffectManager.h"
#include "field/SoundManager.h"
#include "game/GameManager.h"

namespace Velbrook {

void ItemSprite::OnCreate() {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->itemSphere) {
        Engine::GameObject* marker = Engine::Runtime::Current().Instantiate(*gm->itemSphere, &transform(), false);
        itemSphere = marker;
    }
}

void ItemSprite::OnStart() {
    if (Engine::Camera* cam = Engine::Camera::main())
        transform().SetRotation(Engine::Quaternion::LookRotation(cam->transform().forward(), Engine::Vector3::up()));
    // The first refresh against the ore reach is given here rather than at the first visit of
    // the game manager's round (up to 80 frames later with the field's 320 items), so that items
    // far outside the reach never show or take a tap. Areas that configure the item after this
    // start refresh it again (SetAreaData).
    if (itemMasterID == 0) SetEnable(false);
    else if (!IsDelay) RefreshReach();
}

bool ItemSprite::IsEnable() const {
    auto* r = GetComponent<Engine::SpriteRenderer>();
    return r && r->enabled;
}

void ItemSprite::SetAreaData(Engine::GameObject* area, int32_t areaPriority, std::shared_ptr<std::vector<int32_t>> drop,
                             float areaPopTime) {
    if (priority >= areaPriority) return;
    Area = area;
    priority = areaPriority;
    dropList = std::move(drop);
    popTime = areaPopTime;
    RePop();
    if (itemMasterID != 0) RefreshReach();
}

void ItemSprite::SetOnceData(std::shared_ptr<std::vector<int32_t>> drop) {
    dropList = std::move(drop);
    RePop();
    once = true;
}

void ItemSprite::RePop() {
    const int32_t count = dropList ? static_cast<int32_t>(dropList->size()) : 0;
    const int32_t index = Engine::Runtime::Current().random().Range(0, count);
    if (count == 0) {
        SetEnable(false);
        return;
    }
    itemMasterID = (*dropList)[static_cast<size_t>(index)];
    if (auto* r = GetComponent<Engine::SpriteRenderer>()) {
        const Engine::Sprite* picture = nullptr;
        if (GameManager* gm = GameManager::Instance()) picture = gm->GetItemSprite("Item_" + std::to_string(itemMasterID));
        // No picture: the item stays takeable but draws nothing.
        r->sprite = picture ? std::optional<Engine::Sprite>(*picture) : std::nullopt;
    }
    SetEnable(true);
}

void ItemSprite::SetEnable(bool flag) {
    if (auto* r = GetComponent<Engine::SpriteRenderer>()) r->enabled = flag;
    if (itemSphere) itemSphere->SetActive(flag);
}

void ItemSprite::UpdateRender() {
    if (IsDelay) {
        delayTime -= static_cast<float>(Engine::Time::deltaTime);
        if (delayTime <= 0) {
            delayTime = 0;
            RePop();
            IsDelay = false;
        }
    } else if (itemMasterID != 0) {
        RefreshReach();
    }
}

void ItemSprite::RefreshReach() {
    // Before the camp manager has found the ore works nothing counts as inside: the item stays
    // hidden until a later visit rather than showing where it may not.
    GameManager* gm = GameManager::Instance();
    SetEnable(gm && gm->CampManager && gm->CampManager->CheckOreArea(transform().position()));
}

void ItemSprite::CheckGetArea(Engine::Vector3 point) {
    if (IsDelay || !IsEnable()) return;
    Engine::Vector3 here = transform().position();
    const float dx = here.x - point.x, dz = here.z - point.z;
    if (dx * dx + dz * dz > kTapReach * kTapReach) return;
    UseItem();
}

void ItemSprite::UseItem() {
    delayTime = popTime;
    if (GameManager* gm = GameManager::Instance()) gm->AddItem(itemMasterID, 1);
    IsDelay = true;
    SetEnable(false);
    Sparkle();
    if (once) Engine::Runtime::Current().Destroy(gameObject());
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SoundManager::kItemGet);
}

void ItemSprite::AddBag() {
    delayTime = popTime;
    if (GameManager* gm = GameManager::Instance()) gm->AddBagWithSave(itemMasterID);
    IsDelay = true;
    SetEnable(false);
    Sparkle();
    if (once) Engine::Runtime::Current().Destroy(gameObject());
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SoundManager::kBagPick);
}

void ItemSprite::Sparkle() const {
    if (EffectManager* effects = EffectManager::Instance())
        effects->PlayEffect(kTakenEffect, transform().position(), kTakenEffectSeconds, true);
}

}  // namespace Velbrook
