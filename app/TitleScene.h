#pragma once
// Preloads the game scene and lets it replace the title no sooner than 7 s of real time after
// the title started (later if loading takes longer). While it waits, the loading bar shows how
// much of the game scene's build is done: `loadingFill`'s rectangle is stretched across its
// parent from the left by that share (its anchorMax.x), and `loadingText` reads "よみこみ中…"
// until the build is done, then "じゅんびOK". Both are optional (a title without them only waits).
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Velbrook {

class TitleScene : public Engine::Behaviour<TitleScene> {
public:
    static constexpr double kHoldSeconds = 7.0;  // real time, whatever the time scale

    Engine::Handle<Engine::RectTransform> loadingFill;
    Engine::Handle<Engine::Text> loadingText;

    // The share of the game scene's build done, 0 to 1 (0 before the load started).
    float LoadedShare() const;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    Engine::Routine Hold();
    std::shared_ptr<Engine::AsyncOperation> operation;
};

}  // namespace Velbrook
