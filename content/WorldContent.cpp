#include "content/WorldContent.h"

#include "camp/CampBace.h"
#include "deco/DecoManager.h"
#include "engine/core/Resources.h"
#include "engine/render/GroundShadow.h"
#include "engine/render/Light.h"
#include "engine/render/Planet.h"
#include "engine/render/RenderSettings.h"
#include "field/FieldObject.h"
#include "field/ItemSprite.h"
#include "field/PlayerControl.h"

namespace Velbrook::Content {

namespace {

// A radius of 60 m: from the camera's starting height (16 m) the ball's rim shows just over the
// HUD's top panels, from the highest one (20 m) a band of sky across the top of the picture;
// the ground near the middle of the picture, where most taps land, stays within a few
// centimetres of the flat plane the game picks on (half a metre 7 m out).
constexpr float kPlanetRadius = 60;

// Soft pastel grounds under the spawn areas (see FieldContent.cpp), so that each reads as a
// place of its own.
const Engine::Planet::Patch kPatches[] = {
    {{0, 0, 0}, 7.5f, 4, {0.66f, 0.82f, 0.52f, 1}},       // the camp's trodden clearing
    {{26, 0, 22}, 24, 8, {0.47f, 0.72f, 0.46f, 1}},        // the forest, a deeper green
    {{-30, 0, -8}, 20, 7, {0.74f, 0.74f, 0.66f, 1}},       // the rocks, grey-beige
    {{8, 0, -42}, 16, 7, {0.55f, 0.80f, 0.74f, 1}},        // by the lake, blue-green
    {{-48, 0, 48}, 22, 8, {0.84f, 0.78f, 0.60f, 1}},       // the ruins, sandy
    {{55, 0, -55}, 16, 7, {0.78f, 0.66f, 0.58f, 1}},       // the crater, reddish earth
};

void AddShadow(Engine::GameObject* o, float darkness = 0.42f) {
    if (!o || o->GetComponent<Engine::GroundShadow>()) return;
    o->AddComponent<Engine::GroundShadow>()->darkness = darkness;
}

}  // namespace

void BuildWorld(Engine::Runtime& rt, Engine::Scene& scene, GameManager& gm) {
    Engine::GameObject* world = rt.CreateObject("Planet");
    auto* planet = world->AddComponent<Engine::Planet>();
    planet->radius = kPlanetRadius;
    planet->patches.assign(std::begin(kPatches), std::end(kPatches));
    // The sun's light with a soft sky fill: shaded sides stay pastel, never dark, and sunlit
    // ones are not burnt white (ground at noon: about its own colour).
    Engine::RenderSettings::Get().ambientLight = {0.42f, 0.44f, 0.5f, 1};

    // Everything that stands on the field casts a soft round shadow.
    // The scene is still being built: its objects are walked directly (for the sun, too).
    for (Engine::GameObject* o : scene.HierarchyOrder()) {
        if (auto* light = o->GetComponent<Engine::Light>()) light->intensity = 0.6f;
        if (o->GetComponent<CampBace>() || o->GetComponent<FieldObject>() || o->GetComponent<PlayerControl>())
            AddShadow(o);
        else if (o->GetComponent<ItemSprite>())
            AddShadow(o, 0.3f);
    }
    AddShadow(rt.resources().LoadTemplate(FieldObject::kItemTemplate), 0.3f);
    if (gm.DecoManager)
        for (const DecoData& d : gm.DecoManager->decoList) AddShadow(d.model.Get());
}

}  // namespace Velbrook::Content
