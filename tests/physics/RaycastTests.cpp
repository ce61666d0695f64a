// Ray casts: the world pick of a tap relies on getting the nearest enabled collider on the
// allowed layers, with its object's tag.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"

using namespace Engine;

namespace {

// Along +z from the origin: a box "Near" at z = 5 (faces at 4.5 and 5.5), a sphere "Far" at
// z = 10 (radius 1), and flat ground "Ground" at y = 0 under all of it.
struct Field {
    Runtime rt{Services{}};
    BoxCollider* box = nullptr;
    SphereCollider* sphere = nullptr;
    Field() {
        rt.RegisterScene("s", [this](Runtime& r, Scene&) {
            GameObject* n = r.CreateObject("Near");
            n->tag = "Item";
            n->transform().localPosition = {0, 0, 5};
            box = n->AddComponent<BoxCollider>();
            GameObject* f = r.CreateObject("Far");
            f->transform().localPosition = {0, 0, 10};
            sphere = f->AddComponent<SphereCollider>();
            sphere->radius = 1;
            GameObject* g = r.CreateObject("Ground");
            g->transform().localPosition = {0, -3, 0};
            g->AddComponent<MeshCollider>()->sharedMesh = Mesh::Plane(100, 100);
        });
        rt.LoadSceneAsync("s", LoadSceneMode::Single);
        rt.Frame(0.02);
    }
};

struct Expect {
    const char* name;
    std::function<void(Field&)> setUp;
    int mask;
    const char* hitObject;  // nullptr: no hit
    float distance;
};

}  // namespace

TEST(Physics, RaycastHitsTheNearestLiveColliderOnTheMaskedLayers) {
    const Expect cases[] = {
        {"the nearer box hides the sphere", [](Field&) {}, Physics::DefaultRaycastLayers, "Near", 4.5f},
        {"a disabled collider is passed through", [](Field& f) { f.box->enabled = false; },
         Physics::DefaultRaycastLayers, "Far", 9},
        {"an inactive object is passed through", [](Field& f) { f.box->gameObject()->SetActive(false); },
         Physics::DefaultRaycastLayers, "Far", 9},
        {"the ignore-ray layer is left out by default",
         [](Field& f) { f.box->gameObject()->layer = Physics::IgnoreRaycastLayer; }, Physics::DefaultRaycastLayers,
         "Far", 9},
        {"the ignore-ray layer is hit when the mask asks for it",
         [](Field& f) { f.box->gameObject()->layer = Physics::IgnoreRaycastLayer; }, Physics::AllLayers, "Near", 4.5f},
        {"a mask without layer 0 sees nothing", [](Field&) {}, ~1, nullptr, 0},
        {"a destroyed collider is gone after the frame",
         [](Field& f) {
             f.rt.Destroy(f.box);
             f.rt.Destroy(f.sphere->gameObject());
             f.rt.Frame(0.02);
         },
         Physics::DefaultRaycastLayers, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Field f;
        c.setUp(f);
        RaycastHit hit;
        bool found = Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, Physics::Infinity, c.mask);
        if (!c.hitObject) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        ASSERT_NE(hit.gameObject(), nullptr);
        EXPECT_EQ(hit.gameObject()->name, c.hitObject);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-4f);
        EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
    }
}

TEST(Physics, HitsReportPointObjectAndTagForTurnedScaledAndMeshShapes) {
    Field f;
    // Straight down onto the ground: the mesh collider gives the point at y = -3 and its tag.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({20, 10, 20}, {0, -1, 0}), hit));
    EXPECT_EQ(hit.gameObject()->name, "Ground");
    EXPECT_EQ(hit.gameObject()->tag, "Untagged");
    EXPECT_NEAR(hit.point.y, -3, 1e-4f);
    EXPECT_NEAR(hit.distance, 13, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);

    // The box turned 45 degrees and doubled: its corner points at the ray, sqrt(2) m out.
    f.box->transform().SetEulerAngles({0, 45, 0});
    f.box->transform().localScale = {2, 2, 2};
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0.5f, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.gameObject()->tag, "Item");
    EXPECT_NEAR(hit.point.z, 5 - std::sqrt(2.0f), 1e-3f);

    // A ray that starts inside a collider does not hit that collider; the shape beyond it is hit.
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 10}, {0, 0, -1}), hit));
    EXPECT_EQ(hit.gameObject()->name, "Near");
    // The length limit is honoured.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), 3.0f));
    // The sphere's radius scales with the largest scale factor.
    f.sphere->transform().localScale = {1, 3, 1};
    std::vector<RaycastHit> all = Physics::RaycastAll(Ray({0, 0, 20}, {0, 0, -1}));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].gameObject()->name, "Far");
    EXPECT_NEAR(all[0].distance, 7, 1e-4f);
    EXPECT_EQ(all[1].gameObject()->name, "Near");
}
