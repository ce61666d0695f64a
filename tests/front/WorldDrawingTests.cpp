// The round world of game_01 as the desktop front end draws it, offscreen: the sky follows the
// lighting's hour, the ball's rim shows from high up while picking stays on the flat field, the
// edited object pulses and no other, and a played effect's particles show where it plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Runtime.h"
#include "engine/front/sdl/SdlFront.h"
#include "engine/front/sdl/WorldGeometry.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Planet.h"
#include "engine/render/RenderSettings.h"
#include "engine/services/PreferencesStore.h"
#include "field/CameraManager.h"
#include "field/EffectManager.h"
#include "field/ModelTarget.h"
#include "field/PlayerControl.h"
#include "field/SettingLight.h"
#include "game/GameManager.h"
#include "program/App.h"
#include "tests/front/GameWindow.h"
#include "tests/game/GameFixture.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Rgb {
    float r = 0, g = 0, b = 0;
    float Distance(const Rgb& o) const { return std::sqrt((r - o.r) * (r - o.r) + (g - o.g) * (g - o.g) + (b - o.b) * (b - o.b)); }
    float Sum() const { return r + g + b; }
};

std::string Show(const Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

Rgb At(const Engine::FramePixels& p, float x, float y) {
    const int ix = std::clamp(static_cast<int>(x), 0, p.width - 1), iy = std::clamp(static_cast<int>(y), 0, p.height - 1);
    const uint8_t* c = p.At(ix, iy);
    return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f};
}

// How far a colour lies from the sky of a fog colour: the way from the fog (at the rim) to the
// fog deepened by the zenith's tint (away from it).
float SkyDistance(const Rgb& c, const Rgb& fog, const Engine::Color& tint) {
    const Rgb zenith{fog.r * tint.r, fog.g * tint.g, fog.b * tint.b};
    const Rgb d{zenith.r - fog.r, zenith.g - fog.g, zenith.b - fog.b};
    const float length2 = d.r * d.r + d.g * d.g + d.b * d.b;
    const float t = length2 > 0 ? std::clamp(((c.r - fog.r) * d.r + (c.g - fog.g) * d.g + (c.b - fog.b) * d.b) / length2, 0.0f, 1.0f) : 0;
    return c.Distance({fog.r + d.r * t, fog.g + d.g * t, fog.b + d.b * t});
}

// game_01 in a 450 x 800 offscreen window, past the first start, its HUD and the name label hidden (the field and
// the sky are what is looked at), the character away and the clouds left out so that
// nothing moves between two pictures but what a test changes.
struct World : FrontTests::GameWindow {
    Engine::Camera* cam = nullptr;
    Engine::Planet* planet = nullptr;

    World() : GameWindow("world") {
        if (!front) return;
        Frames(20);
        Engine::Runtime& rt = app->runtime();
        for (const char* canvas : {"GameHUD", "CollectionCanvas", "PlayerName"})
            if (Engine::GameObject* o = rt.Find(canvas)) o->SetActive(false);
        for (Velbrook::PlayerControl* c : rt.FindObjectsOfType<Velbrook::PlayerControl>()) c->gameObject()->SetActive(false);
        // The character's dust, left playing by its last steps.
        for (Engine::ParticleSystem* p : rt.FindObjectsOfType<Engine::ParticleSystem>()) {
            p->Stop();
            p->Clear();
        }
        cam = Engine::Camera::main();
        planet = rt.FindObjectOfType<Engine::Planet>();
        if (planet) planet->clouds = 0;
    }
    bool ok() const { return GameWindow::ok() && cam && planet; }
    // The camera as far out as the gestures take it, over the camp.
    void ZoomOut() {
        auto* manager = app->runtime().FindObjectOfType<Velbrook::CameraManager>();
        ASSERT_NE(manager, nullptr);
        manager->SetMove({0, 20, -14.9f});
        Frames(1);
    }
    // Where a world point is drawn on the screen.
    Engine::Vector3 DrawnAt(Engine::Vector3 world) const {
        return cam->WorldToScreenPoint(Engine::WorldBend::For(*cam, planet).Apply(world));
    }
};

// Guards against the sky drawn in one colour whatever the hour, or in another slot's: at each
// period's hour the sky over the rim (the top of the picture, zoomed out) is nearer that slot's
// sky than any other slot's: it lies on the way from the slot's fog colour (at the rim) to its
// deepened zenith.
TEST(WorldDrawing, TheSkyOverTheRimTakesTheColourOfTheHoursLightingSlot) {
    World w;
    ASSERT_TRUE(w.ok());
    w.ZoomOut();
    auto* light = w.app->runtime().FindObjectOfType<Velbrook::SettingLight>();
    ASSERT_NE(light, nullptr);
    struct Slot {
        int hour, slot;
    };
    const Slot hours[] = {{8, 0}, {13, 1}, {17, 2}, {22, 3}, {4, 4}};
    auto fogOf = [&](int slot) {
        const Engine::Color fog = light->lightData[static_cast<size_t>(slot)]->fogColor;
        return Rgb{fog.r, fog.g, fog.b};
    };
    auto offSky = [&](const Rgb& c, int slot) { return SkyDistance(c, fogOf(slot), w.planet->zenithTint); };
    const Engine::Rect view = w.cam->pixelRect();
    for (const Slot& h : hours) {
        SCOPED_TRACE("hour " + std::to_string(h.hour));
        light->TEST_HOUR = h.hour;
        light->UpdateLight();
        const Engine::FramePixels pixels = w.front->ReadPixels();
        const Rgb seen = At(pixels, view.center().x, view.yMax() - 4);
        int nearest = -1;
        float best = 1e9f;
        for (int s = 0; s < 5; ++s)
            if (offSky(seen, s) < best) best = offSky(seen, s), nearest = s;
        EXPECT_EQ(nearest, h.slot) << "the sky is " << Show(seen) << ", this slot's fog " << Show(fogOf(h.slot));
        EXPECT_LT(best, 0.05f) << Show(seen);
    }
}

// Guards against the bend missing from the picture (the field drawn flat), or leaking into the
// game's picking: zoomed out, the middle of the picture's top edge shows sky with the planet and
// ground without it; and a ray from any point of the screen still lands on the flat ground
// y = 0, where the camera maps back to that very screen point.
TEST(WorldDrawing, FromHighUpTheRimShowsWhilePickingStaysOnTheFlatGround) {
    World w;
    ASSERT_TRUE(w.ok());
    w.ZoomOut();
    const Engine::Rect view = w.cam->pixelRect();
    const Engine::Vector2 top{view.center().x, view.yMax() - 4};
    const Engine::Color fogColor = Engine::RenderSettings::Get().fogColor;
    const Rgb fog{fogColor.r, fogColor.g, fogColor.b};
    const Rgb round = At(w.front->ReadPixels(), top.x, top.y);
    w.planet->enabled = false;
    const Rgb flat = At(w.front->ReadPixels(), top.x, top.y);
    w.planet->enabled = true;
    EXPECT_LT(SkyDistance(round, fog, w.planet->zenithTint), 0.05f) << "round world: the top is " << Show(round);
    EXPECT_GT(SkyDistance(flat, fog, w.planet->zenithTint), 0.15f) << "flat field: the top is " << Show(flat);

    // A far point on the field is drawn lower on the screen (nearer the picture's middle) than
    // where the flat plane would put it, and a near one almost where it was.
    const Engine::Vector3 nearPoint = w.cam->WorldToScreenPoint({0, 0, 2});
    const Engine::Vector3 farPoint = w.cam->WorldToScreenPoint({0, 0, 20});
    EXPECT_LT(w.DrawnAt({0, 0, 20}).y, farPoint.y - 40) << "20 m ahead of the camp";
    EXPECT_NEAR(w.DrawnAt({0, 0, 2}).y, nearPoint.y, 6) << "by the camp";

    for (float fx : {0.1f, 0.5f, 0.9f})
        for (float fy : {0.1f, 0.5f, 0.9f}) {
            const Engine::Vector2 p{view.x + view.width * fx, view.y + view.height * fy};
            Engine::RaycastHit hit;
            ASSERT_TRUE(Engine::Physics::Raycast(w.cam->ScreenPointToRay(p), hit)) << fx << ", " << fy;
            EXPECT_NEAR(hit.point.y, 0, 1e-3f);
            const Engine::Vector3 back = w.cam->WorldToScreenPoint(hit.point);
            EXPECT_NEAR(back.x, p.x, 0.5f);
            EXPECT_NEAR(back.y, p.y, 0.5f);
        }
}

// Guards against the highlight missing, marking the wrong building, or staying after the edit:
// the edited building's roof is brighter than when nothing is edited, the other buildings' look
// as before, and once the highlight is taken away the roof is as before too.
TEST(WorldDrawing, TheEditedBuildingPulsesAndNoOtherDoes) {
    World w;
    ASSERT_TRUE(w.ok());
    Engine::Runtime& rt = w.app->runtime();
    auto roofOf = [&](const char* name) {
        Engine::GameObject* building = rt.Find(name);
        EXPECT_NE(building, nullptr) << name;
        for (Engine::MeshRenderer* r : building->GetComponentsInChildren<Engine::MeshRenderer>()) {
            float top = 0;
            for (const Engine::Vector3& v : r->mesh->vertices) top = std::max(top, v.y);
            return w.DrawnAt(r->transform().TransformPoint({0, top * 0.999f, 0}));
        }
        return Engine::Vector3{};
    };
    const char* buildings[] = {"Chest", "Goods", "Oar"};
    auto roofs = [&] {
        std::vector<Rgb> out;
        const Engine::FramePixels pixels = w.front->ReadPixels();
        for (const char* b : buildings) {
            const Engine::Vector3 at = roofOf(b);
            out.push_back(At(pixels, at.x, at.y));
        }
        return out;
    };
    auto* highlight = Velbrook::GameManager::Instance()->targetModelManager.Get();
    ASSERT_NE(highlight, nullptr);
    const std::vector<Rgb> before = roofs();
    for (size_t edited = 0; edited < 3; ++edited) {
        SCOPED_TRACE(buildings[edited]);
        highlight->SetModel(rt.Find(buildings[edited]));
        // Across a whole beat of the pulse, at its faintest and its brightest.
        for (int step = 0; step < 4; ++step) {
            w.Frames(18);
            const std::vector<Rgb> now = roofs();
            for (size_t b = 0; b < 3; ++b) {
                if (b == edited)
                    EXPECT_GT(now[b].Sum(), before[b].Sum() + 0.15f) << Show(now[b]) << " was " << Show(before[b]);
                else
                    EXPECT_LT(now[b].Distance(before[b]), 0.02f) << buildings[b] << " " << Show(now[b]) << " was " << Show(before[b]);
            }
        }
        highlight->SetModel(nullptr);
        w.Frames(1);
        const std::vector<Rgb> after = roofs();
        EXPECT_LT(after[edited].Distance(before[edited]), 0.02f) << "after the edit: " << Show(after[edited]);
    }
}

// Guards against particles stepped but never drawn, or drawn somewhere else than the effect
// plays: a catch effect played on the ground changes the picture around that point (its drawn
// place on the round world), there only, and once its particles have died it is gone again.
TEST(WorldDrawing, APlayedEffectsParticlesShowWhereItPlaysAndThereOnly) {
    World w;
    ASSERT_TRUE(w.ok());
    auto* effects = Velbrook::EffectManager::Instance();
    ASSERT_NE(effects, nullptr);
    struct Case {
        const char* name;
        Engine::Vector3 at;
    };
    const Case cases[] = {{"by the camp", {3, 0, -1}}, {"out on the field", {-4, 0, 9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Engine::FramePixels before = w.front->ReadPixels();
        effects->PlayEffect("catch_effect", c.at, 2, true);
        w.Frames(6);
        const Engine::FramePixels during = w.front->ReadPixels();
        const Engine::Vector3 drawn = w.DrawnAt(c.at);
        int changed = 0, far = 0;
        Engine::Vector2 first;
        for (int y = 0; y < during.height; ++y)
            for (int x = 0; x < during.width; ++x) {
                if (At(during, x, y).Distance(At(before, x, y)) < 0.08f) continue;
                ++changed;
                if (std::hypot(x - drawn.x, y - drawn.y) > 80) {
                    if (far == 0) first = {static_cast<float>(x), static_cast<float>(y)};

                    ++far;
                }
            }
        EXPECT_GT(changed, 40) << "the particles show";
        EXPECT_EQ(far, 0) << "and only within 80 pixels of where the effect plays, at " << drawn.x << ", " << drawn.y
                          << "; the first other change at " << first.x << ", " << first.y;
        w.Frames(150);  // the effect's 2 s and its particles' life run out
        const Engine::FramePixels after = w.front->ReadPixels();
        const Rgb here = At(after, drawn.x, drawn.y), was = At(before, drawn.x, drawn.y);
        EXPECT_LT(here.Distance(was), 0.02f) << Show(here) << " was " << Show(was);
    }
}

}  // namespace
