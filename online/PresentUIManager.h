#pragma once
// The name labels over the received presents: label i floats over present i (PresentManager's
// placement order) while that present lies inside the ore works' open area, at the screen point
// 1.5 m above it, showing the sender's name; otherwise it is hidden. A present outside the area
// has no label, so it cannot be read until the area grows to it.
//
// A tap on a label opens the present's message (MessageMenu, through the HUD). The first opening
// since the fetch goes through the free-use gate (placement "video") and pays PresentBasePoint
// points, except when a video was due and none was ready: then it opens and counts without
// points. Later openings of the same fetched present neither count nor pay.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace Velbrook {

class PresentUIManager : public Engine::Behaviour<PresentUIManager> {
public:
    static inline const char* const kPlacement = "video";
    static constexpr float kAbovePresent = 1.5f;  // metres over the present's foot

    // The label buttons, one per present slot: those among its children active at creation, in
    // hierarchy order.
    std::vector<Engine::Handle<Engine::Button>> textList;

    // What a tap on label i does; nothing when there is no present i.
    void Click(int index);

protected:
    void OnCreate() override;
    void OnLateUpdate() override;

private:
    // Shows `name` on label i at its designed size, or smaller, down to kSmallestName, when it
    // would run out of the tag.
    void SetName(size_t index, const std::string& name);
    static constexpr int kSmallestName = 14;  // canvas units
    std::vector<int> nameSizes;  // each label's designed font size
};

}  // namespace Velbrook
