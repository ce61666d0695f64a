// The main camera of the shipped game scene: what its picture shows at the height limits and at
// the edges of the area gestures keep it in, and that a tap still takes what it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Input.h"
#include "field/InputScreen.h"
#include "field/ItemSprite.h"
#include "tests/game/GameFixture.h"

using GameTests::Game;

namespace {

// Every corner, every edge's middle and the centre of the 900 x 1600 picture, in pixels.
std::vector<Engine::Vector2> PicturePoints() {
    std::vector<Engine::Vector2> points;
    const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
    for (float x : {0.0f, w / 2, w})
        for (float y : {0.0f, h / 2, h}) points.push_back({x, y});
    return points;
}

int32_t CollectionCount(Game& g) {
    int32_t n = 0;
    for (const auto& e : *g.record().itemData) n += e->num;
    return n;
}

bool RayMeetsGround(const Engine::Ray& ray) {
    for (const Engine::RaycastHit& hit : Engine::Physics::RaycastAll(ray))
        if (hit.gameObject() && hit.gameObject()->name == "Ground") return true;
    return false;
}

}  // namespace

// Guards against a picture with no ground in it: an orthographic camera brought down to the
// lowest height starts its lower rays below the ground (the band at the bottom where taps hit
// nothing), and an area whose edges lie too close to the ground's shows the empty background at
// the top or the sides. Rays through the picture's corners and edges must meet the ground collider
// at both height limits, at the camera's start and at each corner of its area.
TEST(GameCamera, GroundLiesUnderEveryScreenPointAtBothLimitsAndEveryEdgeOfTheArea) {
    Game g;
    g.Start();
    auto* gestures = g.rt->FindObjectOfType<Velbrook::InputScreen>();
    ASSERT_NE(gestures, nullptr);
    ASSERT_TRUE(gestures->AreaLimit.has_value()) << "the scene keeps the camera over the ground";
    Engine::Camera* cam = Engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    ASSERT_FALSE(cam->orthographic);
    const Engine::Vector3 start = cam->transform().position();
    const Engine::Rect area = *gestures->AreaLimit;
    ASSERT_TRUE(area.Contains({start.x, start.z}));
    const Engine::Vector2 standpoints[] = {{start.x, start.z},         {area.xMin(), area.yMin()},
                                           {area.xMax(), area.yMin()}, {area.xMin(), area.yMax()},
                                           {area.xMax(), area.yMax()}};
    for (float height : {gestures->DownLimit, gestures->UpLimit}) {
        for (Engine::Vector2 at : standpoints) {
            cam->transform().SetPosition({at.x, height, at.y});
            for (Engine::Vector2 p : PicturePoints()) {
                SCOPED_TRACE("camera at (" + std::to_string(at.x) + ", " + std::to_string(height) + ", " +
                             std::to_string(at.y) + "), screen point (" + std::to_string(p.x) + ", " +
                             std::to_string(p.y) + ")");
                EXPECT_TRUE(RayMeetsGround(cam->ScreenPointToRay(p)));
            }
        }
    }
}

// Guards against a pick that misses what the player sees: the tap's ray and the picture must
// come from the same perspective projection. At the start and at both height limits the camera
// is shifted so that a shown item is drawn in the picture's upper right, well off the centre
// where a wrong projection strays most, and a tap there must take it.
TEST(GameCamera, ATapTakesTheItemDrawnUnderItAtEveryHeight) {
    Game g;
    g.Start();
    g.front->RunFrames(3, 1.0 / 60);  // the items' visibility is refreshed
    auto* gestures = g.rt->FindObjectOfType<Velbrook::InputScreen>();
    Engine::Camera* cam = Engine::Camera::main();
    ASSERT_NE(gestures, nullptr);
    ASSERT_NE(cam, nullptr);
    Engine::Transform& t = cam->transform();
    const Engine::Vector3 start = t.position();
    const Engine::Vector3 forward = t.forward();
    const Engine::Vector2 spot{700, 1200};
    // The heights a pinch reaches from the start, along the line of sight.
    for (float height : {start.y, gestures->DownLimit, gestures->UpLimit}) {
        SCOPED_TRACE("camera height " + std::to_string(height));
        t.SetPosition(start + forward * ((start.y - height) / -forward.y));
        Velbrook::ItemSprite* target = nullptr;
        for (const auto& handle : g.gm().ItemList)
            if (handle && handle->IsEnable()) {
                target = handle.Get();
                break;
            }
        ASSERT_NE(target, nullptr) << "an item is shown";
        // Slide the camera sideways until the item is drawn at the spot.
        const Engine::Vector3 item = target->transform().position();
        const Engine::Ray ray = cam->ScreenPointToRay(spot);
        const Engine::Vector3 seen = ray.GetPoint((item.y - ray.origin.y) / ray.direction.y);
        t.SetPosition(t.position() + Engine::Vector3{item.x - seen.x, 0, item.z - seen.z});
        const Engine::Vector3 s = cam->WorldToScreenPoint(item);
        ASSERT_NEAR(s.x, spot.x, 0.5f);
        ASSERT_NEAR(s.y, spot.y, 0.5f);
        const int32_t before = CollectionCount(g);
        Engine::Input::InjectPress(0, {s.x, s.y});
        Engine::Input::InjectRelease(0, {s.x, s.y});
        g.front->RunFrames(2, 1.0 / 60);
        EXPECT_FALSE(target->IsEnable()) << "the item is taken";
        EXPECT_GT(CollectionCount(g), before);
    }
}
