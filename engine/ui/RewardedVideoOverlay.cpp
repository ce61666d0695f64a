/*
 * Builds a full-screen animated scene that stands in for a video, counts it down and reports one
 * result. Open creates the objects and hands their handles to the overlay; OnUpdate then takes
 * time off and redraws through Animate. The held completion is the shared state: while it is set
 * the video runs, and Report empties it before the object is destroyed, so finishing, skipping and
 * outside destruction cannot each report.
 */
#include "engine/ui/RewardedVideoOverlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Engine {

namespace {

// A filled circle over the element's rectangle (its smaller side is the diameter).
class Disc : public Behaviour<Disc, Graphic> {
protected:
    // A fan of triangles: vertex 0 is the centre and 1 to 48 the rim. The modulo closes the
    // circle, the last triangle being 0, 48, 1.
    void OnPopulateMesh(VertexHelper& vh) override {
        vh.Clear();
        RectTransform* rt = rectTransform();
        if (!rt) return;
        const Rect r = rt->CanvasRect();
        const float radius = std::min(r.width, r.height) / 2;
        const Vector2 c{r.x + r.width / 2, r.y + r.height / 2};
        constexpr int kSides = 48;
        vh.AddVert({{c.x, c.y, 0}, color, {0.5f, 0.5f}});
        for (int i = 0; i < kSides; ++i) {
            const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSides;
            vh.AddVert({{c.x + radius * std::cos(a), c.y + radius * std::sin(a), 0},
                        color,
                        {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
        }
        for (int i = 0; i < kSides; ++i) vh.AddTriangle(0, 1 + i, 1 + (i + 1) % kSides);
    }
};

GameObject* Element(Runtime& rt, const char* name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size) {
    GameObject* o = rt.CreateObject(name, parent);
    auto* rect = o->AddComponent<RectTransform>();
    // Both anchors on one point make the span zero, so `size` is the element's exact size.
    rect->anchorMin = rect->anchorMax = anchor;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return o;
}

template <class G>
G* Paint(GameObject* o, Color color, bool takesHits = false) {
    auto* g = o->AddComponent<G>();
    g->color = color;
    g->raycastTarget = takesHits;
    return g;
}

// Makes the screen kDesignHeight canvas units tall at every resolution, so the fixed sizes in Open
// keep their share of its height.
float ScaleForScreen() { return static_cast<float>(Screen::height()) / RewardedVideoOverlay::kDesignHeight; }

}  // namespace

RewardedVideoOverlay* RewardedVideoOverlay::Open(const std::string& placement, double seconds, TimeBase timeBase,
                                                 AdService::Completion completion) {
    Runtime& rt = Runtime::Current();
    GameObject* root = rt.CreateObject(kRootName);
    // Keeps the video and its pending completion alive across a scene load.
    rt.DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = kSortingOrder;
    canvas->scaleFactor = ScaleForScreen();
    root->AddComponent<RectTransform>()->Stretch();
    root->AddComponent<GraphicRaycaster>();
    // A scene without an event system could not click the skip control.
    if (!EventSystem::current()) root->AddComponent<EventSystem>();

    GameObject* backdrop = rt.CreateObject("Backdrop", &root->transform());
    backdrop->AddComponent<RectTransform>()->Stretch();
    // The backdrop takes hits so that presses beside the skip control stop here instead of
    // reaching the UI beneath.
    Paint<Image>(backdrop, {0.04f, 0.05f, 0.10f, 0.97f}, /*takesHits=*/true);

    Transform* top = &root->transform();
    // The moon passes behind the planet on the far half of its orbit and in front on the near
    // half: one copy is drawn before the planet, one after, and the near one shows in turn.
    const Color moonColor{0.86f, 0.86f, 0.80f, 1};
    GameObject* moonObj = Element(rt, "Moon", top, {0.5f, 0.5f}, {0, 0}, {70, 70});
    Paint<Disc>(moonObj, moonColor);
    GameObject* planetObj = Element(rt, "Planet", top, {0.5f, 0.55f}, {0, 0}, {380, 380});
    Paint<Disc>(planetObj, {0.30f, 0.58f, 0.36f, 1});
    GameObject* sea = Element(rt, "Sea", &planetObj->transform(), {0.62f, 0.38f}, {0, 0}, {150, 150});
    Paint<Disc>(sea, {0.26f, 0.46f, 0.72f, 1});
    // A sibling of the planet with the same anchor, so the offset Animate gives it is measured
    // from the planet's centre.
    GameObject* treeObj = Element(rt, "Tree", top, {0.5f, 0.55f}, {0, 0}, {56, 56});
    Paint<Disc>(treeObj, {0.16f, 0.36f, 0.18f, 1});
    GameObject* moonNear = Element(rt, "MoonNear", top, {0.5f, 0.5f}, {0, 0}, {70, 70});
    Paint<Disc>(moonNear, moonColor);

    GameObject* label = Element(rt, "Countdown", top, {1, 1}, {-40, -40}, {200, 90});
    // With the pivot in the top-right corner, the -40 offsets are margins from the screen's edges.
    label->GetComponent<RectTransform>()->pivot = {1, 1};
    auto* count = label->AddComponent<Text>();
    count->fontSize = 56;
    count->alignment = Text::Anchor::MiddleRight;
    count->color = Color::white();

    // The width of 0 is deliberate: Animate moves anchorMax.x, and the anchors' span becomes the
    // bar's width.
    GameObject* bar = Element(rt, "Progress", top, {0, 0}, {0, 0}, {0, 14});
    auto* barRect = bar->GetComponent<RectTransform>();
    barRect->anchorMax = {0, 0};
    barRect->pivot = {0, 0};
    Paint<Image>(bar, {0.95f, 0.78f, 0.30f, 1});

    GameObject* skipObj = Element(rt, "Skip", top, {0.5f, 0}, {0, 170}, {340, 110});
    auto* skipImage = Paint<Image>(skipObj, {0.92f, 0.92f, 0.92f, 1}, /*takesHits=*/true);
    GameObject* skipLabel = rt.CreateObject("SkipLabel", &skipObj->transform());
    skipLabel->AddComponent<RectTransform>()->Stretch();
    auto* skipText = skipLabel->AddComponent<Text>();
    skipText->text = kSkipText;
    skipText->fontSize = 44;
    skipText->alignment = Text::Anchor::MiddleCenter;
    skipText->color = {0.10f, 0.10f, 0.14f, 1};

    auto* overlay = root->AddComponent<RewardedVideoOverlay>();
    overlay->placement = placement;
    // A negative length becomes 0, and such a video finishes at its first unpaused update.
    overlay->length = overlay->remaining = std::max(0.0, seconds);
    overlay->timeBase = timeBase;
    overlay->completion = std::move(completion);
    overlay->countdown = count;
    overlay->skip = skipImage;
    overlay->planet = planetObj->GetComponent<RectTransform>();
    overlay->tree = treeObj->GetComponent<RectTransform>();
    overlay->moon = moonObj->GetComponent<RectTransform>();
    overlay->moonNear = moonNear->GetComponent<RectTransform>();
    overlay->progress = barRect;
    auto* skipButton = skipObj->AddComponent<Button>();
    skipButton->targetGraphic = skipImage;
    // The listener holds a handle, so a click arriving after the overlay is destroyed does
    // nothing.
    skipButton->onClick.AddListener([handle = Handle<RewardedVideoOverlay>(overlay)] {
        if (handle) handle->Skip();
    });
    // Sets the first picture before an update has run; otherwise the label would be blank and both
    // moons visible.
    overlay->Animate();
    Log::Info("rewarded video \"" + placement + "\" shown");
    return overlay;
}

std::string RewardedVideoOverlay::CountdownText(double remaining) {
    // Rounds up, so 4.2 shows 5 and 0 appears only at the end. The tiny subtraction keeps rounding
    // residue just above 3 from showing 4.
    return std::to_string(static_cast<long long>(std::ceil(std::max(0.0, remaining) - 1e-9)));
}

void RewardedVideoOverlay::OnUpdate() {
    if (!completion) return;
    // A paused runtime holds the countdown on either time base.
    if (Runtime::Current().IsPaused()) return;
    remaining -= timeBase == TimeBase::Real ? Time::unscaledDeltaTime : Time::deltaTime;
    // Follows a change of window height while the video shows.
    if (Canvas* canvas = GetComponent<Canvas>()) canvas->scaleFactor = ScaleForScreen();
    Animate();
    // The same tolerance as in CountdownText, so the video ends when the label reads 0.
    if (remaining <= 1e-9) {
        // Report must come before Destroy, or OnDestroy would find the completion and report a
        // failure.
        Report(ShowResult::Finished);
        Destroy(gameObject());
    }
}

void RewardedVideoOverlay::Animate() {
    const double gone = length - remaining;
    if (countdown) countdown->text = CountdownText(remaining);
    if (progress) {
        // With length 5 and 2 remaining, 3 are gone and the bar fills 0.6 of the width. A zero
        // length shows a full bar and avoids the division.
        const float fraction = length > 0 ? static_cast<float>(std::clamp(gone / length, 0.0, 1.0)) : 1.0f;
        progress->anchorMax = {fraction, 0};
    }
    // The planet turns once in 8 s (the tree rides its rim); the moon circles it in 5 s, on a
    // flattened orbit seen from a little above.
    constexpr double kTwoPi = 2 * std::numbers::pi;
    const double turn = kTwoPi * gone / 8 + 0.6;
    // 190 is half the planet's 380, which puts the tree's centre on the rim. It starts at 0.6
    // radians, about (157, 107).
    if (tree) tree->anchoredPosition = {static_cast<float>(190 * std::cos(turn)), static_cast<float>(190 * std::sin(turn))};
    const double orbit = kTwoPi * gone / 5;
    if (moon && moonNear && planet) {
        const Rect around = planet->CanvasRect();
        const Rect whole = GetComponent<RectTransform>()->CanvasRect();
        // The moons are anchored to the screen's centre but the planet sits higher, so its centre
        // is turned into an offset from the screen's.
        const float cx = around.x + around.width / 2 - (whole.x + whole.width / 2);
        const float cy = around.y + around.height / 2 - (whole.y + whole.height / 2);
        const Vector2 at{cx + static_cast<float>(330 * std::cos(orbit)), cy + static_cast<float>(110 * std::sin(orbit))};
        moon->anchoredPosition = moonNear->anchoredPosition = at;
        // At 1.25 s the sine is 1 and the far moon shows above the planet's centre; at 3.75 s it
        // is -1 and the near one shows below.
        const bool near = std::sin(orbit) < 0;  // below the planet's centre: nearer the viewer
        moonNear->GetComponent<Graphic>()->enabled = near;
        moon->GetComponent<Graphic>()->enabled = !near;
    }
}

void RewardedVideoOverlay::Report(ShowResult result) {
    AdService::Completion done = std::move(completion);
    // A moved-from completion need not be empty, and the other methods test it to learn whether
    // the video is over.
    completion = nullptr;
    Log::Info("rewarded video \"" + placement + "\" " + (result == ShowResult::Finished  ? "finished"
                                                         : result == ShowResult::Skipped ? "skipped"
                                                                                         : "failed"));
    // The posted call owns the completion and result and captures nothing of the overlay, which
    // may be gone when it runs.
    Runtime::Current().mainThread().Post([done = std::move(done), result] {
        if (done) done(result);
    });
}

void RewardedVideoOverlay::Skip() {
    // A click after the result was reported must not report a second one.
    if (!completion) return;
    Report(ShowResult::Skipped);
    Destroy(gameObject());
}

// Finished and skipped videos arrive with the completion already empty, so Failed is left for an
// overlay destroyed while still running.
void RewardedVideoOverlay::OnDestroy() {
    // Also reached while the runtime itself is going away: report, destroy nothing.
    if (completion) Report(ShowResult::Failed);
}

}  // namespace Engine
