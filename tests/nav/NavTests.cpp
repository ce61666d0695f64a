// The navigation mesh and its agents: the character must walk around buildings, never through
// them, at its set speed, and arrive where it was sent.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavSystem.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

using namespace Engine;

namespace {

// 40 m x 40 m of ground at y = 0, and a wall 2 m thick and 16 m long across the straight way
// from (-10, 0, 0) to (10, 0, 0).
struct WalledField {
    Runtime rt{Services{}};
    NavMeshAgent* agent = nullptr;
    WalledField() {
        rt.RegisterScene("s", [this](Runtime& r, Scene&) {
            GameObject* ground = r.CreateObject("Ground");
            ground->AddComponent<MeshRenderer>()->mesh = Mesh::Plane(40, 40);
            ground->AddComponent<NavMeshSurface>();
            GameObject* wall = r.CreateObject("Wall");
            wall->transform().localPosition = {0, 1.5f, 0};
            auto* o = wall->AddComponent<NavMeshObstacle>();
            o->size = {2, 3, 16};
            GameObject* walker = r.CreateObject("Walker");
            walker->transform().localPosition = {-10, 0, 0};
            agent = walker->AddComponent<NavMeshAgent>();
            agent->speed = 2;
        });
        rt.LoadSceneAsync("s", LoadSceneMode::Single);
        rt.Frame(0.02);
    }
};

bool InsideWall(Vector3 p) { return std::fabs(p.x) < 1 && std::fabs(p.z) < 8; }
// Mesh heights are quantised to the build's cell height (0.1 m) above the ground, so arrival
// is judged on the ground plane and heights within one cell.
float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

// Guards the whole chain: scene ground and obstacle -> Recast build (flags set, floor cut out)
// -> Detour path -> agent stepping. A missing polygon flag gives no path at all; an obstacle
// not cut out gives the straight line through the wall.
TEST(NavMeshAgent, WalksAroundAnObstacleAtItsSpeedAndArrives) {
    WalledField f;
    ASSERT_NE(NavSystem::Get().navMesh(), nullptr);
    const double dt = 0.05;
    f.agent->SetDestination({10, 0, 0});
    f.rt.Frame(0);  // snaps onto the mesh and plans
    ASSERT_TRUE(f.agent->hasPath());
    float planned = f.agent->remainingDistance();
    Vector3 last = f.agent->transform().position();
    float walked = 0;
    int frames = 0;
    bool reached = false;
    while (frames < 2000 && !reached) {
        f.rt.Frame(dt);
        ++frames;
        Vector3 now = f.agent->transform().position();
        float step = Vector3::Distance(last, now);
        ASSERT_FALSE(InsideWall(now)) << "at (" << now.x << ", " << now.z << ")";
        ASSERT_LE(step, 2 * dt + 1e-4) << "never faster than its speed";
        walked += step;
        last = now;
        reached = Flat(now, {10, 0, 0}) < 0.01f;
        EXPECT_NEAR(now.y, 0, 0.1f + 1e-4f);
        // Along the path the agent covers exactly speed x time each frame.
        if (!reached) {
            float left = f.agent->remainingDistance();
            EXPECT_NEAR(planned - left, 2 * dt * frames, 1e-3 * frames) << "frame " << frames;
        }
    }
    ASSERT_TRUE(reached) << "stopped at (" << last.x << ", " << last.y << ", " << last.z << ")";
    // Around the wall's end: at least 2 x sqrt(10^2 + 8^2) ~ 25.6 m, against 20 m straight.
    EXPECT_GT(planned, 25.0f);
    EXPECT_GT(walked, 25.0f);
    EXPECT_NEAR(frames * dt, walked / 2, 2 * dt) << "arrival time matches the walked length at 2 m/s";
    EXPECT_FALSE(f.agent->hasPath());
    EXPECT_NEAR(f.agent->remainingDistance(), 0, 1e-6);
}

// A destination that moves is followed; a stopped agent stays put; an agent without a mesh
// keeps its wish and walks once a mesh arrives.
TEST(NavMeshAgent, FollowsMovingDestinationsAndWaitsForAMesh) {
    WalledField f;
    f.agent->SetDestination({-10, 0, 5});
    f.rt.Frame(0.5);
    EXPECT_NEAR(f.agent->transform().position().z, 1, 1e-3);
    f.agent->SetDestination({-10, 0, -5});
    f.rt.Frame(0.5);
    EXPECT_NEAR(f.agent->transform().position().z, 0, 1e-3);
    f.agent->isStopped = true;
    f.rt.Frame(0.5);
    EXPECT_NEAR(f.agent->transform().position().z, 0, 1e-3);
    f.agent->isStopped = false;

    auto mesh = NavSystem::Get().navMesh();
    NavSystem::Get().SetNavMesh(nullptr);
    EXPECT_FALSE(f.agent->SetDestination({-15, 0, 0}));
    f.rt.Frame(0.5);
    EXPECT_NEAR(f.agent->transform().position().x, -10, 1e-3);
    NavSystem::Get().SetNavMesh(mesh);
    f.rt.Frame(0.5);
    EXPECT_NEAR(f.agent->transform().position().x, -11, 1e-2);
}

// The floor inside an obstacle must not stay walkable: a path to a point inside a closed pen
// ends outside it (partial), and nothing inside the footprint is on the mesh.
TEST(NavMesh, ObstaclesCutTheirFloorAndClosedPensAreUnreachable) {
    NavMeshBuildInput in;
    auto ground = Mesh::Plane(60, 60);
    in.AddTriangles(ground->vertices, ground->triangles);
    in.AddBoxCarve({0, 2, 0}, {10, 4, 10}, Quaternion::identity());
    // A pen: four walls around (20, 0, 20) leaving a 6 m x 6 m yard inside.
    in.AddBoxCarve({20, 1, 16}, {8, 2, 1}, Quaternion::identity());
    in.AddBoxCarve({20, 1, 24}, {8, 2, 1}, Quaternion::identity());
    in.AddBoxCarve({16, 1, 20}, {1, 2, 8}, Quaternion::identity());
    in.AddBoxCarve({24, 1, 20}, {1, 2, 8}, Quaternion::identity());
    auto built = NavMesh::Build(in);
    ASSERT_TRUE(built) << built.error();
    built.value()->queryExtents = {8, 4, 8};
    const NavMesh& mesh = *built.value();

    Vector3 snapped;
    ASSERT_TRUE(mesh.SamplePosition({0, 0, 0}, snapped)) << "the box's edge is within reach of the query";
    // Voxels and edge simplification place the cut's border to within about a cell (0.4 m).
    EXPECT_GE(std::max(std::fabs(snapped.x), std::fabs(snapped.z)), 5.0f - 0.4f);

    NavMeshPath path;
    ASSERT_TRUE(mesh.CalculatePath({-25, 0, -25}, {25, 0, -25}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);

    // The yard inside the pen is walkable on its own but cut off from the rest.
    ASSERT_TRUE(mesh.CalculatePath({-25, 0, -25}, {20, 0, 20}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    Vector3 end = path.corners.back();
    EXPECT_FALSE(std::fabs(end.x - 20) < 4 && std::fabs(end.z - 20) < 4) << "ends outside the pen";

    std::vector<Vector3> verts;
    std::vector<int> tris;
    mesh.Triangulate(verts, tris);
    ASSERT_FALSE(tris.empty());
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vector3 c = (verts[tris[i]] + verts[tris[i + 1]] + verts[tris[i + 2]]) / 3;
        EXPECT_FALSE(std::fabs(c.x) < 4.5f && std::fabs(c.z) < 4.5f) << "a polygon inside the box";
    }
}

// Guards against walks that swing wide of the direct line on open ground: the corridor search
// judges distance between polygon edge midpoints, and over large or long thin polygons it picks
// corridors far to one side. Where nothing stands between the two points the walk is the
// straight line, whatever the partition; where something does, the walk still goes round it.
TEST(NavMesh, AWalkWithNothingInTheWayIsTheStraightLine) {
    NavMeshBuildInput in;
    auto ground = Mesh::Plane(200, 200);
    in.AddTriangles(ground->vertices, ground->triangles);
    in.AddBoxCarve({0, 1, 0}, {4, 2, 4}, Quaternion::identity());
    in.AddCylinderCarve({40, 1.5f, 30}, 0.8f, 3);
    struct Case {
        Vector3 from, to;
        bool straight;
    } cases[] = {{{-90, 0, -80}, {85, 0, -70}, true},  {{-60, 0, 90}, {70, 0, 10}, true},
                 {{10, 0, -90}, {12, 0, 88}, true},    {{-20, 0, 0}, {20, 0, 0}, false},
                 {{30, 0, 20}, {50, 0, 40}, false}};
    for (auto partition : {NavMeshBuildSettings::Partition::Monotone, NavMeshBuildSettings::Partition::Watershed,
                           NavMeshBuildSettings::Partition::Layers}) {
        NavMeshBuildSettings s;
        s.partition = partition;
        auto built = NavMesh::Build(in, s);
        ASSERT_TRUE(built) << built.error();
        for (const auto& c : cases) {
            NavMeshPath path;
            ASSERT_TRUE(built.value()->CalculatePath(c.from, c.to, path));
            EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
            const float line = Flat(c.from, c.to);
            if (c.straight) {
                EXPECT_EQ(path.corners.size(), 2u) << static_cast<int>(partition) << " " << c.from.x;
                EXPECT_NEAR(path.Length(), line, 0.2f) << static_cast<int>(partition) << " " << c.from.x;
            } else {
                EXPECT_GT(path.corners.size(), 2u) << "goes round what stands in the way";
                EXPECT_LT(path.Length(), line * 1.3f);
            }
        }
    }
}

TEST(NavMesh, BuildFailuresAreReportedNotThrown) {
    EXPECT_FALSE(NavMesh::Build(NavMeshBuildInput{}));
    NavMeshBuildInput in;
    auto ground = Mesh::Plane(10, 10);
    in.AddTriangles(ground->vertices, ground->triangles);
    NavMeshBuildSettings bad;
    bad.cellSize = 0;
    auto r = NavMesh::Build(in, bad);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("cell"), std::string::npos);
    // A carve over the whole ground leaves nothing.
    in.AddBoxCarve({0, 0, 0}, {20, 2, 20}, Quaternion::identity());
    EXPECT_FALSE(NavMesh::Build(in));
}
