#pragma once
// Light and fog follow the device's clock: five prepared set-ups by period of the day, applied
// when the scene starts and every 30 s of game time after that, in one step (no blending).
#include <array>
#include <cstdint>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/render/Color.h"
#include "engine/render/Light.h"

namespace Velbrook {

struct LightTimeData {
    Engine::Color fogColor;
    Engine::Handle<Engine::GameObject> lightTrans;  // a placed marker the light takes its placement from
    Engine::Color lightColor;
};

class SettingLight : public Engine::Behaviour<SettingLight> {
public:
    static constexpr double kRefreshSeconds = 30;  // game time

    int32_t TEST_HOUR = 0;  // 1 or more overrides the clock's hour
    Engine::Handle<Engine::Light> light_;
    std::array<std::optional<LightTimeData>, 5> lightData;  // a slot may be empty
    std::optional<int> appliedSlot;  // the set-up in force; none until one was applied

    void UpdateLight();
    // The set-up slot of an hour (0 to 23); none above 23.
    static std::optional<int> SlotForHour(int hour);

protected:
    void OnStart() override;

private:
    Engine::Routine Refresh();
};

}  // namespace Velbrook
