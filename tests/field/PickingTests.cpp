// The world picker and the gesture panel, driven by injected touches through the real UI event
// system: what a tap takes, where touches go, and how drags and pinches move the camera within
// its limits.
#include <gtest/gtest.h>

#include "camp/CampGroup.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Input.h"
#include "tests/field/FieldWorld.h"

using namespace FieldTests;
using Engine::Input;

namespace {

// Counts what the picker hands it.
struct Touchable : Engine::Behaviour<Touchable>, Velbrook::ITouchedObject {
    int downs = 0, drags = 0, ups = 0;
    void TouchDown(Engine::Vector2) override { ++downs; }
    void TouchDrag(Engine::Vector2) override { ++drags; }
    void TouchUp(Engine::Vector2) override { ++ups; }
};

struct PickWorld : FieldWorld {
    explicit PickWorld(std::function<void(Engine::Runtime&)> more = {})
        : FieldWorld([more](Engine::Runtime& r) {
              AddCamera(r, {0, 10, -10});
              AddGround(r, false);
              AddUi(r);
              AddEffects(r);
              PlaceArea(r, "area", {0, 0, 0}, 30, 1, {3}, 60);
              if (more) more(r);
          }) {
        front->RunFrames(3, 1.0 / 60);  // visibility refreshed
    }
    Engine::Vector2 Screen(Engine::Vector3 world) {
        Engine::Vector3 s = Engine::Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void Tap(Engine::Vector2 at) {
        Input::InjectPress(0, at);
        Input::InjectRelease(0, at);
        front->RunFrames(2, 1.0 / 60);
    }
};

}  // namespace

TEST(Picking, ATapOnTheGroundShowsTheEffectAndTakesOnlyTheItemsWithinReach) {
    PickWorld w([](Engine::Runtime& r) {
        PlaceItem(r, "near", {1.5f, 0.4f, 0});
        PlaceItem(r, "far", {-2.5f, 0.4f, 0});
    });
    w.Tap(w.Screen({0, 0, 0}));
    EXPECT_EQ(EffectCopies(*w.rt, "catch_effect"), 1);
    EXPECT_TRUE(w.item("near").IsDelay);
    EXPECT_FALSE(w.item("far").IsDelay);
    EXPECT_EQ(w.Collected(3), 1);
    // Two quick taps: two effects at once, each gone two real seconds after it began.
    w.Tap(w.Screen({5, 0, 5}));
    EXPECT_EQ(EffectCopies(*w.rt, "catch_effect"), 2);
    w.front->RunFor(1.95, 1.0 / 60);
    EXPECT_EQ(EffectCopies(*w.rt, "catch_effect"), 1);
    w.front->RunFor(0.1, 1.0 / 60);
    EXPECT_EQ(EffectCopies(*w.rt, "catch_effect"), 0);
}

TEST(Picking, ATapOnAHudButtonNeverReachesTheWorld) {
    PickWorld w([](Engine::Runtime& r) { PlaceItem(r, "under", {0, 0.4f, 0}); });
    // Put the item right under the button's corner of the screen.
    Engine::Vector2 onButton{100, 1500};
    Engine::Ray ray = Engine::Camera::main()->ScreenPointToRay(onButton);
    float t = -ray.origin.y / ray.direction.y;
    w.item("under").transform().SetPosition(ray.origin + ray.direction * t);
    EXPECT_TRUE(Velbrook::InputObjectSender::IsUIHit({onButton.x, onButton.y, 0}));
    EXPECT_FALSE(Velbrook::InputObjectSender::IsUIHit({450, 300, 0})) << "the gesture panel does not count";
    w.Tap(onButton);
    EXPECT_EQ(EffectCopies(*w.rt, "catch_effect"), 0);
    EXPECT_EQ(w.CollectedTotal(), 0);
}

// Touches go to the tagged object under the finger in each frame: a finger held still sends
// nothing, one that slides off sends no up.
TEST(Picking, DownDragAndUpGoToTheTaggedObjectUnderTheFinger) {
    PickWorld w([](Engine::Runtime& r) {
        for (auto [name, x, tag] : {std::tuple{"building", 0.0f, "Item"}, std::tuple{"rock", 6.0f, "Untagged"}}) {
            Engine::GameObject* o = r.CreateObject(name);
            o->tag = tag;
            o->transform().localPosition = {x, 0, 0};
            o->AddComponent<Engine::BoxCollider>()->size = {2, 2, 2};
            o->AddComponent<Touchable>();
        }
        PlaceItem(r, "byRock", {7.5f, 0.4f, 0});
    });
    auto& building = *w.rt->Find("building")->GetComponent<Touchable>();
    const Engine::Vector2 on = w.Screen({0, 1, -1});
    Input::InjectPress(0, on);
    w.front->RunFrames(5, 1.0 / 60);  // held still
    EXPECT_EQ(building.downs, 1);
    EXPECT_EQ(building.drags, 0);
    Input::InjectRelease(0, on);
    w.front->Step(1.0 / 60);
    EXPECT_EQ(building.ups, 1);

    // Slide off onto the ground and let go there.
    Input::InjectPress(0, on);
    Input::InjectMove(0, on + Engine::Vector2{4, 0});
    Input::InjectMove(0, w.Screen({0, 0, -6}));
    Input::InjectRelease(0, w.Screen({0, 0, -6}));
    w.front->RunFrames(5, 1.0 / 60);
    EXPECT_EQ(building.downs, 2);
    EXPECT_EQ(building.drags, 1);
    EXPECT_EQ(building.ups, 1);

    // An untagged collider receives nothing, but the tap still takes items near its hit point.
    auto& rock = *w.rt->Find("rock")->GetComponent<Touchable>();
    w.Tap(w.Screen({6, 0.5f, -1}));  // the rock's face towards the camera
    EXPECT_EQ(rock.downs + rock.ups, 0);
    EXPECT_EQ(w.Collected(3), 1);
}

TEST(Gestures, ADragPansTheCameraAgainstTheFingerAndGlidesToAStop) {
    PickWorld w;
    Engine::Transform& cam = Engine::Camera::main()->transform();
    cam.SetPosition({0, 10, -10});
    Input::InjectPress(0, {450, 800});
    w.front->Step(1.0 / 60);
    Input::InjectMove(0, {550, 800});
    w.front->Step(1.0 / 60);
    // 100 px × 0.001 × height 10 × 0.4 = 0.4 m against the finger, times the first frame's decay.
    EXPECT_NEAR(cam.position().x, -0.4f, 0.01f);
    float afterFirst = cam.position().x;
    w.front->Step(1.0 / 60);
    EXPECT_LT(cam.position().x, afterFirst);
    EXPECT_GT(cam.position().x - afterFirst, -0.4f) << "each following frame moves less";
    Input::InjectRelease(0);
    w.front->RunFor(5.1, 1.0 / 60);
    float stopped = cam.position().x;
    w.front->RunFor(1, 1.0 / 60);
    EXPECT_FLOAT_EQ(cam.position().x, stopped) << "the glide lasts at most 5 s";
    EXPECT_FLOAT_EQ(cam.position().y, 10) << "pans keep the height";
}

TEST(Gestures, APinchZoomsAlongTheViewAndStopsAtTheLowestHeight) {
    PickWorld w;
    Engine::Transform& cam = Engine::Camera::main()->transform();
    cam.SetPosition({0, 5, -5});
    Input::InjectPress(0, {300, 800});
    Input::InjectPress(1, {600, 800});
    w.front->Step(1.0 / 60);
    Input::InjectMove(0, {200, 800});
    Input::InjectMove(1, {700, 800});
    w.front->RunFrames(3, 1.0 / 60);
    EXPECT_FLOAT_EQ(cam.position().y, 4.5f);
    Engine::Vector3 held = cam.position();
    w.front->RunFrames(10, 1.0 / 60);
    EXPECT_EQ(cam.position(), held) << "hitting the limit ends the glide";
}

// Guards against panning past the field into the empty background, and against a glide that
// slides along the edge once there: a diagonal drag stops the camera at the area's edge, and
// the whole glide ends on that frame, as at the height limits.
TEST(Gestures, AtTheAreasEdgeThePanStopsAndTheGlideEnds) {
    PickWorld w;
    auto* gestures = w.rt->FindObjectOfType<Velbrook::InputScreen>();
    ASSERT_NE(gestures, nullptr);
    gestures->AreaLimit = Engine::Rect::MinMax({-1, -30}, {1, 30});
    Engine::Transform& cam = Engine::Camera::main()->transform();
    cam.SetPosition({0, 10, -10});
    Input::InjectPress(0, {450, 800});
    w.front->Step(1.0 / 60);
    Input::InjectMove(0, {150, 500});  // left and down: the camera goes right and ahead
    w.front->Step(1.0 / 60);
    Input::InjectRelease(0);
    w.front->RunFrames(30, 1.0 / 60);
    EXPECT_FLOAT_EQ(cam.position().x, 1) << "stopped at the edge";
    const Engine::Vector3 stopped = cam.position();
    EXPECT_GT(stopped.z, -10) << "it went ahead until the edge";
    EXPECT_LT(stopped.z, -10 + 1.5f) << "and no farther: the glide ended with the sideways stop";
    w.front->RunFrames(60, 1.0 / 60);
    EXPECT_EQ(cam.position(), stopped);
    EXPECT_FLOAT_EQ(stopped.y, 10);
}

// While an object is edited, a drag moves it with the finger (0.004 m per pixel) and not the
// camera.
TEST(Gestures, DuringAnEditADragMovesTheEditedBuilding) {
    PickWorld w([](Engine::Runtime& r) {
        auto* group = r.CreateObject("Group")->AddComponent<Velbrook::CampGroup>();
        group->camps.emplace_back(buildingOre);
    });
    auto& cm = *w.gm().CampManager;
    w.front->Step(1.0 / 60);
    cm.SetEditCamp(&w.ore());
    cm.SetEditMove();
    w.gm().CameraManager->SetCampEdit();
    Engine::Vector3 camBefore = Engine::Camera::main()->transform().position();
    Input::InjectPress(0, {450, 800});
    w.front->Step(1.0 / 60);
    Input::InjectMove(0, {550, 800});
    w.front->Step(1.0 / 60);
    EXPECT_NEAR(w.ore().editPos.x, 0.4f, 1e-4);
    EXPECT_NEAR(w.ore().editPos.z, 0, 1e-4);
    EXPECT_EQ(Engine::Camera::main()->transform().position(), camBefore);
}
