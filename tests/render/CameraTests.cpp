// Cameras: world-to-screen conversion and the rays through screen and viewport points, the maths
// under every world pick and every label placed over the field.
#include <gtest/gtest.h>

#include <array>

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Matrix4.h"
#include "engine/render/Screen.h"

using namespace Engine;

namespace {

float DistanceToRay(const Ray& ray, Vector3 p) {
    Vector3 v = p - ray.origin;
    float along = Vector3::Dot(v, ray.direction);
    return (v - ray.direction * along).magnitude();
}

struct CameraCase {
    const char* name;
    bool orthographic;
    Rect rect;
};

}  // namespace

// A point taken to the screen and back along the screen point's ray must come back to itself, for
// both projections and with a letterboxed viewport; a sign or aspect slip breaks the round trip
// away from the centre, so the points spread over the view and its depth.
TEST(Camera, WorldToScreenAndScreenRaysRoundTrip) {
    Runtime rt{Services{}};
    const CameraCase cases[] = {
        {"perspective, full screen", false, {0, 0, 1, 1}},
        {"orthographic, full screen", true, {0, 0, 1, 1}},
        {"perspective, bars above and below", false, {0, 0.09f, 1, 0.82f}},
        {"orthographic, bars left and right", true, {0.125f, 0, 0.75f, 1}},
    };
    const Vector3 points[] = {{0, 0, 0}, {3, 0, 4}, {-5, 1, 9}, {2.5f, -1, -3}, {10, 0, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = rt.CreateObject("Main Camera");
        o->transform().localPosition = {1, 12, -10};
        o->transform().SetEulerAngles({50, 15, 0});
        Camera* cam = o->AddComponent<Camera>();
        cam->orthographic = c.orthographic;
        cam->orthographicSize = 8;
        cam->fieldOfView = 40;
        cam->rect = c.rect;
        for (Vector3 p : points) {
            Vector3 s = cam->WorldToScreenPoint(p);
            ASSERT_GT(s.z, 0) << "the point lies in front of the camera";
            EXPECT_LT(DistanceToRay(cam->ScreenPointToRay(s), p), 1e-3f);
            Vector3 v = cam->WorldToViewportPoint(p);
            EXPECT_LT(DistanceToRay(cam->ViewportPointToRay(v), p), 1e-3f);
            Vector3 back = cam->ScreenToWorldPoint(s);
            EXPECT_LT(Vector3::Distance(back, p), 1e-3f);
            // Screen and viewport agree through the camera's rectangle.
            Rect px = cam->pixelRect();
            EXPECT_NEAR(s.x, px.x + v.x * px.width, 1e-2f);
            EXPECT_NEAR(s.y, px.y + v.y * px.height, 1e-2f);
        }
        rt.Destroy(o);
    }
}

// The renderer draws through projectionMatrix() while picks and labels use WorldToViewportPoint:
// if the two disagree, taps land beside what the player sees. Both projections, off-centre and
// letterboxed, and the depth range mapped onto GL's -1 (near) to 1 (far).
TEST(Camera, TheProjectionMatrixDrawsWhereWorldToViewportPointMaps) {
    Runtime rt{Services{}};
    const CameraCase cases[] = {
        {"perspective, full screen", false, {0, 0, 1, 1}},
        {"orthographic, full screen", true, {0, 0, 1, 1}},
        {"perspective, bars left and right", false, {0.125f, 0, 0.75f, 1}},
    };
    const Vector3 points[] = {{0, 0, 0}, {3, 0, 4}, {-5, 1, 9}, {10, 0, 20}, {-20, 0, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = rt.CreateObject("cam");
        o->transform().localPosition = {1, 12, -10};
        o->transform().SetEulerAngles({50, 15, 0});
        Camera* cam = o->AddComponent<Camera>();
        cam->orthographic = c.orthographic;
        cam->orthographicSize = 8;
        cam->fieldOfView = 45;
        cam->nearClipPlane = 0.5f;
        cam->farClipPlane = 200;
        cam->rect = c.rect;
        const Transform& t = cam->transform();
        const Matrix4 clip = cam->projectionMatrix() * Matrix4::View(t.position(), t.rotation());
        auto toClip = [&](Vector3 p) {
            float r[4];
            for (int row = 0; row < 4; ++row)
                r[row] = clip.At(row, 0) * p.x + clip.At(row, 1) * p.y + clip.At(row, 2) * p.z + clip.At(row, 3);
            return std::array<float, 4>{r[0], r[1], r[2], r[3]};
        };
        for (Vector3 p : points) {
            Vector3 v = cam->WorldToViewportPoint(p);
            auto q = toClip(p);
            ASSERT_GT(q[3], 0);
            EXPECT_NEAR(q[0] / q[3], v.x * 2 - 1, 1e-4f);
            EXPECT_NEAR(q[1] / q[3], v.y * 2 - 1, 1e-4f);
        }
        auto atDepth = [&](float d) {
            auto q = toClip(t.position() + t.forward() * d);
            return q[2] / q[3];
        };
        EXPECT_NEAR(atDepth(cam->nearClipPlane), -1, 1e-4f);
        EXPECT_NEAR(atDepth(cam->farClipPlane), 1, 1e-3f);
        rt.Destroy(o);
    }
}

// Known values pin the conventions themselves (origin bottom-left, y up, depth along forward,
// half-height size, vertical field of view), which a round trip alone cannot see.
TEST(Camera, ScreenPointsFollowTheDocumentedConventions) {
    Runtime rt{Services{}};
    Camera* cam = rt.CreateObject("cam")->AddComponent<Camera>();
    ASSERT_EQ(Screen::width(), 900);
    ASSERT_EQ(Screen::height(), 1600);

    cam->orthographic = true;
    cam->orthographicSize = 8;  // half of 16 m visible height; width 16 * 900 / 1600 = 9 m
    Vector3 corner = cam->WorldToScreenPoint({4.5f, 8, 10});
    EXPECT_NEAR(corner.x, 900, 1e-3f);
    EXPECT_NEAR(corner.y, 1600, 1e-3f);
    EXPECT_NEAR(corner.z, 10, 1e-5f);
    Vector3 low = cam->WorldToScreenPoint({-4.5f, -8, 3});
    EXPECT_NEAR(low.x, 0, 1e-3f);
    EXPECT_NEAR(low.y, 0, 1e-3f);

    cam->orthographic = false;
    cam->fieldOfView = 90;  // at depth 5 the view spans y from -5 to 5
    Vector3 top = cam->WorldToScreenPoint({0, 5, 5});
    EXPECT_NEAR(top.x, 450, 1e-2f);
    EXPECT_NEAR(top.y, 1600, 1e-2f);

    // Letterbox bars of 0.09 of the height: the view's bottom edge is at 144 px, not 0.
    cam->rect = {0, 0.09f, 1, 0.82f};
    EXPECT_NEAR(cam->ViewportToScreenPoint({0, 0, 1}).y, 144, 1e-2f);
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 7}).y, 800, 1e-2f);
    // The orthographic ray runs along the view axis; the perspective one through the eye.
    cam->orthographic = true;
    Ray r = cam->ScreenPointToRay(Vector2{0, 144});
    EXPECT_NEAR(Vector3::Dot(r.direction, Vector3::forward()), 1, 1e-6f);
    cam->orthographic = false;
    Ray p = cam->ScreenPointToRay(Vector2{450, 800});
    EXPECT_LT(DistanceToRay(p, cam->transform().position()), 1e-4f);

    Screen::SetResolution(1080, 2340);
    EXPECT_NEAR(cam->pixelRect().height, 0.82f * 2340, 1e-2f);
}

// Camera::main is what every pick starts from: it must skip untagged and disabled cameras and
// forget destroyed ones.
TEST(Camera, MainIsTheFirstLiveCameraTaggedMainCamera) {
    Runtime rt{Services{}};
    rt.RegisterScene("s", [](Runtime& r, Scene&) {
        r.CreateObject("minimap")->AddComponent<Camera>();
        GameObject* off = r.CreateObject("off");
        off->tag = "MainCamera";
        off->AddComponent<Camera>()->enabled = false;
        GameObject* main = r.CreateObject("Main Camera");
        main->tag = "MainCamera";
        main->AddComponent<Camera>();
    });
    EXPECT_EQ(Camera::main(), nullptr);
    rt.LoadSceneAsync("s", LoadSceneMode::Single);
    rt.Frame(0.02);
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_EQ(Camera::main()->gameObject()->name, "Main Camera");
    rt.Destroy(rt.Find("Main Camera"));
    rt.Frame(0.02);
    EXPECT_EQ(Camera::main(), nullptr);
}
