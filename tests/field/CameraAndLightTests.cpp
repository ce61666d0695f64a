// The camera manager's states and eased moves, the letterbox, and the lighting by hour.
#include <gtest/gtest.h>

#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "field/CameraManager.h"
#include "field/SettingLight.h"
#include "field/StableAspect.h"
#include "tests/field/FieldWorld.h"

using namespace FieldTests;
using Velbrook::CameraManager;

namespace {
// A field world with a main camera and a manager wired to it by hand. cm() looks the manager up by
// type and dereferences the result unchecked, so it needs the object "cm" to be alive.
struct CameraWorld : FieldWorld {
    CameraWorld()
        : FieldWorld([](Engine::Runtime& r) {
              Engine::GameObject* camObj = r.CreateObject("cam");
              camObj->tag = "MainCamera";
              auto* cam = camObj->AddComponent<Engine::Camera>();
              auto* manager = r.CreateObject("cm")->AddComponent<CameraManager>();
              manager->camera = cam;
          }) {}
    CameraManager& cm() { return *rt->FindObjectOfType<CameraManager>(); }
    Engine::Vector3 pos() { return cm().camera->transform().position(); }
};
}  // namespace

TEST(Camera, DirectMovesOnlyInNormalAndEasedMovesReachTheirTargets) {
    CameraWorld w;
    CameraManager& cm = w.cm();
    cm.SetMove({1, 2, 3});
    EXPECT_EQ(w.pos(), (Engine::Vector3{1, 2, 3}));

    // Move: there in about half a second, and it stays in Move.
    cm.SetMoveTarget({11, 2, 3});
    // From x = 1 to 11, a tenth of a second must leave the camera strictly between: past 1.5, so
    // it has set off, and short of 10, so it did not jump. The next run brings the total to 0.55
    // s, just over the half second.
    w.front->RunFor(0.1, 1.0 / 60);
    EXPECT_GT(w.pos().x, 1.5f);
    EXPECT_LT(w.pos().x, 10.0f);
    w.front->RunFor(0.45, 1.0 / 60);
    EXPECT_NEAR(w.pos().x, 11, 1e-4);
    EXPECT_EQ(cm.state, CameraManager::State::Move);
    cm.SetMove({0, 0, 0});
    EXPECT_NEAR(w.pos().x, 11, 1e-4) << "direct moves are refused outside Normal";

    // EditMove: about a second, then held in Edit.
    cm.SetEdit({0, 14, -12});
    // The two runs bracket the one-second move: at 0.9 s it is still under way, at 1.05 s it has
    // ended and the state has changed by itself.
    w.front->RunFor(0.9, 1.0 / 60);
    EXPECT_EQ(cm.state, CameraManager::State::EditMove);
    w.front->RunFor(0.15, 1.0 / 60);
    EXPECT_EQ(cm.state, CameraManager::State::Edit);
    EXPECT_TRUE(cm.IsEdit());
    EXPECT_NEAR(w.pos().z, -12, 1e-4);
    cm.SetMove({5, 5, 5});
    EXPECT_NEAR(w.pos().z, -12, 1e-4);
    // Edit refuses direct moves just as Move does, so SetNormal has to come before the last
    // SetMove.
    cm.SetNormal();
    cm.SetMove({5, 5, 5});
    EXPECT_EQ(w.pos(), (Engine::Vector3{5, 5, 5}));
}

// The designed shape is 900 by 1600. A taller screen gets bars above and below: 1080x2340 scales
// to 900x1950, so the height is 1600 / 1950, about 0.82, and y is half the rest. A wider one gets
// bars at the sides: 1536x2048 is 0.75 wide per unit of height against 0.5625, so the width is
// 0.75 and x is 0.125.
TEST(Camera, TheLetterboxKeepsTheDesignedShape) {
    Velbrook::StableAspect aspect;
    struct Case {
        float w, h;
        Engine::Rect expect;
    } cases[] = {
        {900, 1600, {0, 0, 1, 1}},
        {1080, 2340, {0, (1 - 1600.0f / (900.0f / 1080 * 2340)) / 2, 1, 1600.0f / (900.0f / 1080 * 2340)}},
        {1536, 2048, {0.125f, 0, 0.75f, 1}},
    };
    for (const auto& c : cases) {
        Engine::Rect r = aspect.ViewportFor(c.w, c.h);
        EXPECT_NEAR(r.x, c.expect.x, 1e-5) << c.w;
        EXPECT_NEAR(r.y, c.expect.y, 1e-5) << c.w;
        EXPECT_NEAR(r.width, c.expect.width, 1e-5) << c.w;
        EXPECT_NEAR(r.height, c.expect.height, 1e-5) << c.w;
    }
    EXPECT_NEAR(aspect.ViewportFor(1080, 2340).height, 0.82f, 0.005f);
    // On a camera at creation: the orthographic size and the viewport for the current screen.
    Engine::Runtime rt{Engine::Services{}};
    // Set before the component is added, because the camera is fitted at creation. The resolution
    // is static state shared with other tests, hence the return to 900x1600 at the end.
    Engine::Screen::SetResolution(1536, 2048);
    Engine::GameObject* o = rt.CreateObject("cam");
    auto* cam = o->AddComponent<Engine::Camera>();
    o->AddComponent<Velbrook::StableAspect>();
    EXPECT_FLOAT_EQ(cam->orthographicSize, 8);
    EXPECT_FLOAT_EQ(cam->rect.width, 0.75f);
    Engine::Screen::SetResolution(900, 1600);
}

TEST(Lighting, TheSetUpFollowsTheHour) {
    struct Case {
        int hour;
        std::optional<int> slot;
    } cases[] = {{7, 0}, {10, 0}, {11, 1}, {15, 1}, {16, 2}, {18, 2}, {19, 3}, {23, 3}, {0, 3}, {1, 3}, {2, 3},
                 {3, 4}, {6, 4}, {24, std::nullopt}};
    // The cases sit at the edges of each slot. Slot 3 runs across midnight, from 19 to 2, and 24
    // is no hour, so it has no slot.
    for (const auto& c : cases) EXPECT_EQ(Velbrook::SettingLight::SlotForHour(c.hour), c.slot) << c.hour;

    Velbrook::SettingLight* setting = nullptr;
    FieldWorld w([&](Engine::Runtime& r) {
        auto* light = r.CreateObject("sun")->AddComponent<Engine::Light>();
        setting = r.CreateObject("setting")->AddComponent<Velbrook::SettingLight>();
        setting->light_ = light;
        for (int i = 0; i < 5; ++i) {
            if (i == 2) continue;  // the evening slot is left empty
            Engine::GameObject* marker = r.CreateObject("m" + std::to_string(i));
            marker->transform().localPosition = {static_cast<float>(i), 10, 0};
            // Each slot can be told by its values: the shade is 0.1 * (i + 1) and the marker's x
            // is i, so noon, slot 1, gives 0.2 and x = 1. The first colour uses only red and is
            // checked as the fog; the second uses only green and is checked as the light.
            float shade = 0.1f * static_cast<float>(i + 1);
            setting->lightData[static_cast<size_t>(i)] =
                Velbrook::LightTimeData{Engine::Color{shade, 0, 0}, marker, Engine::Color{0, shade, 0}};
        }
    });
    // The world's clock says 10:00:00 at start: the morning slot.
    auto* sun = w.rt->Find("sun")->GetComponent<Engine::Light>();
    EXPECT_FLOAT_EQ(sun->color.g, 0.1f);
    EXPECT_FLOAT_EQ(Engine::RenderSettings::Get().fogColor.r, 0.1f);
    EXPECT_FLOAT_EQ(sun->transform().position().x, 0);
    // Past 11:00 the next refresh (at most 30 s later) switches to noon.
    w.clock->Set(Engine::ParseLocal("2026-05-01T10:59:50").value());
    // Five seconds reach 10:59:55, still morning; thirty more reach 11:00:25, past the hour.
    w.front->RunFor(5, 0.5);
    EXPECT_FLOAT_EQ(sun->color.g, 0.1f);
    w.front->RunFor(30, 0.5);
    EXPECT_FLOAT_EQ(sun->color.g, 0.2f);
    EXPECT_FLOAT_EQ(sun->transform().position().x, 1);
    // The test hour wins; an empty slot leaves the lighting as it was.
    setting->TEST_HOUR = 17;
    setting->UpdateLight();
    EXPECT_FLOAT_EQ(sun->color.g, 0.2f);
    setting->TEST_HOUR = 4;
    setting->UpdateLight();
    EXPECT_FLOAT_EQ(sun->color.g, 0.5f);
}
