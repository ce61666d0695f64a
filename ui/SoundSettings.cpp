/*
 * Turns presses and gauge touches into volume settings and mirrors the sound manager's volumes on
 * screen. OnCreate connects the controls, using Wire for the two rows; their presses, touches and
 * drags end in Change, which writes to the sound manager. The display takes no part in that: while
 * the window is active, OnUpdate reads the volumes back through Refresh and Show, so no copy of
 * them is kept here.
 */
#include "ui/SoundSettings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "field/InputExtensions.h"
#include "field/SoundManager.h"

namespace Velbrook {

int SoundSettings::GaugeSetting(float screenX, float left, float width) {
    if (width <= 0) return 0;
    // The clamp gives a drag past either end the same setting as the end itself. Rounding is done
    // in whole steps: with a kMaxVolume of 100, a touch at 146 on a gauge from 100, 200 wide, is
    // 0.23 of the way, so 2.3 steps, rounded to 2, give 20.
    const float f = std::clamp((screenX - left) / width, 0.0f, 1.0f);
    return static_cast<int>(std::lround(f * SoundManager::kMaxVolume / kStep)) * kStep;
}

void SoundSettings::OnCreate() {
    if (windowObj) windowObj->SetActive(false);
    Engine::Handle<SoundSettings> self = this;
    if (openButton)
        openButton->onClick.AddListener([self] {
            if (self) self->Open();
        });
    if (closeButton)
        closeButton->onClick.AddListener([self] {
            if (self) self->Close();
        });
    if (cover)
        if (Input::TouchEventSender* sender = Input::InputExtensions::OnTouchEvent(cover.Get()))
            sender->clickEvent.Subscribe([self](const Input::TouchEventArgs&) {
                if (self) self->Close();
            });
    Wire(se, false);
    Wire(bgm, true);
}

void SoundSettings::Wire(Row& row, bool music) {
    Engine::Handle<SoundSettings> self = this;
    auto current = [music] {
        SoundManager* sound = SoundManager::Instance();
        return !sound ? 0 : music ? sound->BgmVolume() : sound->SeVolume();
    };
    // A step from a value between the marks lands on the next mark that way.
    if (row.minus)
        row.minus->onClick.AddListener([self, music, current] {
            // From 37 this gives 36 / 10 * 10 = 30, and from 40 it gives 39 / 10 * 10 = 30. At 0
            // the division of -1 truncates to 0, so the result stays 0.
            if (self) self->Change(music, (current() - 1) / kStep * kStep);
        });
    if (row.plus)
        row.plus->onClick.AddListener([self, music, current] {
            // 37 gives 40, and 40 gives 50.
            if (self) self->Change(music, (current() / kStep + 1) * kStep);
        });
    if (!row.gauge) return;
    Input::TouchEventSender* sender = Input::InputExtensions::OnTouchEvent(row.gauge.Get());
    if (!sender) return;
    Engine::Handle<Engine::Image> gauge = row.gauge;
    auto touched = [self, gauge, music](const Input::TouchEventArgs& e) {
        if (!self || !gauge || !e.pointerEventData) return;
        const Engine::Rect r = gauge->rectTransform()->ScreenRect();
        self->Change(music, GaugeSetting(e.pointerEventData->position.x, r.x, r.width));
    };
    sender->downEvent.Subscribe(touched);
    sender->dragEvent.Subscribe(touched);
}

void SoundSettings::Change(bool music, int setting) {
    SoundManager* sound = SoundManager::Instance();
    if (!sound) return;
    const int before = music ? sound->BgmVolume() : sound->SeVolume();
    if (music) sound->SetBgmVolume(setting);
    else sound->SetSeVolume(setting);
    // Read back rather than taken from the setting, so the tick depends on what the sound manager
    // now holds.
    const int after = music ? sound->BgmVolume() : sound->SeVolume();
    // A drag along the gauge ticks once a mark, not once a frame.
    if (after != before) sound->PlaySE(SoundManager::kButtonTap);
}

void SoundSettings::Open() {
    if (!windowObj || windowObj->activeSelf()) return;
    windowObj->SetActive(true);
    // The rows are not refreshed while the window is hidden, so they are brought up to date before
    // the animation starts.
    Refresh();
    if (openAnime) openAnime->Play(false);
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SoundManager::kMenuOpen);
}

void SoundSettings::Close() {
    if (!windowObj || !windowObj->activeSelf()) return;
    PlayBackwardThenHide(openAnime.Get(), {windowObj});
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SoundManager::kMenuClose);
}

void SoundSettings::Show(Row& row, int setting) {
    const std::string text = std::to_string(setting);
    // Refresh runs every frame while the window is open, so the label is written only when its
    // text differs.
    if (row.value && row.value->text != text) row.value->text = text;
    if (row.fill) row.fill->anchorMax.x = static_cast<float>(setting) / SoundManager::kMaxVolume;
}

void SoundSettings::OnUpdate() {
    if (IsOpen()) Refresh();
}

void SoundSettings::Refresh() {
    SoundManager* sound = SoundManager::Instance();
    if (!sound) return;
    Show(se, sound->SeVolume());
    Show(bgm, sound->BgmVolume());
}

}  // namespace Velbrook
