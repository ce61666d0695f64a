#pragma once
// A spawn area: the items inside its sphere (radius setting, unscaled) take its drop list and
// wait, the highest priority winning where areas overlap.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace Velbrook {

class ItemArea : public Engine::Behaviour<ItemArea> {
public:
    int32_t priority = 0;
    // Shared with the items it configures (one list object), so a change reaches them all.
    std::shared_ptr<std::vector<int32_t>> dropList = std::make_shared<std::vector<int32_t>>();
    float popTime = 0;  // seconds before a taken item reappears

protected:
    void OnStart() override;
};

}  // namespace Velbrook
