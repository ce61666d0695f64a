/*
 * Picks one of five set-ups by the local hour and writes it to the light and the fog. The start
 * applies it at once and then launches a routine that repeats the same update, so a new period
 * shows at the next refresh. An empty slot leaves the previous lighting and appliedSlot untouched.
 */
#include "field/SettingLight.h"

#include "engine/core/Runtime.h"
#include "engine/render/RenderSettings.h"

namespace Velbrook {

std::optional<int> SettingLight::SlotForHour(int hour) {
    if (hour >= 7 && hour <= 10) return 0;
    if (hour >= 11 && hour <= 15) return 1;
    if (hour >= 16 && hour <= 18) return 2;
    // Hour 2 belongs to the night as well: otherwise a game started then would keep the scene's
    // own lighting for up to an hour.
    if ((hour >= 19 && hour <= 23) || (hour >= 0 && hour <= 2)) return 3;
    if (hour >= 3 && hour <= 6) return 4;
    return std::nullopt;
}

void SettingLight::UpdateLight() {
    // A TEST_HOUR of 0 means the clock, so 1 or 2 stands in for midnight, in the same slot. 24 has
    // no slot and changes nothing.
    const int hour = TEST_HOUR >= 1 ? TEST_HOUR : Engine::ToLocal(Engine::Runtime::Current().clock().Now()).hour;
    std::optional<int> slot = SlotForHour(hour);
    if (!slot || !lightData[static_cast<size_t>(*slot)]) return;
    const LightTimeData& data = *lightData[static_cast<size_t>(*slot)];
    if (light_) {
        if (data.lightTrans) {
            light_->transform().SetPosition(data.lightTrans->transform().position());
            light_->transform().SetRotation(data.lightTrans->transform().rotation());
        }
        light_->color = data.lightColor;
    }
    Engine::RenderSettings::Get().fogColor = data.fogColor;
    appliedSlot = slot;
}

void SettingLight::OnStart() {
    UpdateLight();
    StartRoutine(Refresh());
}

Engine::Routine SettingLight::Refresh() {
    while (true) {
        co_await Engine::Wait::Seconds(kRefreshSeconds);
        UpdateLight();
    }
}

}  // namespace Velbrook
