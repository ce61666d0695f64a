// The field of the shipped scene "game_01" as a player meets it: how long taken items stay away,
// how straight the character walks, a tree to shake from the start, and what the first frame
// shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "camp/CampManager.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Input.h"
#include "field/FieldObject.h"
#include "field/ItemSprite.h"
#include "field/PlayerControl.h"
#include "tests/game/GameFixture.h"

using namespace GameTests;
using Velbrook::CampType;
using Velbrook::FieldObject;
using Velbrook::ItemSprite;

namespace {

constexpr double kFrame = 1.0 / 60;
// One round of the game manager's refresh over the field's items (four a frame), with room.
constexpr double kRefreshRound = 2.0;

std::vector<ItemSprite*> ShownItems(Game& g) {
    std::vector<ItemSprite*> shown;
    for (const auto& h : g.gm().ItemList)
        if (h && h->IsEnable()) shown.push_back(h.Get());
    return shown;
}

float Flat(Engine::Vector3 a, Engine::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

float FlatLength(const Engine::NavMeshPath& path) {
    float d = 0;
    for (size_t i = 1; i < path.corners.size(); ++i) d += Flat(path.corners[i - 1], path.corners[i]);
    return d;
}

// Ground-plane distance between the segments ab and cd.
float SegmentDistance(Engine::Vector3 a, Engine::Vector3 b, Engine::Vector3 c, Engine::Vector3 d) {
    auto cross = [](Engine::Vector3 o, Engine::Vector3 p, Engine::Vector3 q) {
        return (p.x - o.x) * (q.z - o.z) - (p.z - o.z) * (q.x - o.x);
    };
    const float d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0;
    auto pointToSegment = [](Engine::Vector3 p, Engine::Vector3 s, Engine::Vector3 e) {
        const float ex = e.x - s.x, ez = e.z - s.z, len2 = ex * ex + ez * ez;
        float t = len2 > 0 ? ((p.x - s.x) * ex + (p.z - s.z) * ez) / len2 : 0;
        t = std::clamp(t, 0.0f, 1.0f);
        return std::hypot(p.x - (s.x + t * ex), p.z - (s.z + t * ez));
    };
    return std::min({pointToSegment(a, c, d), pointToSegment(b, c, d), pointToSegment(c, a, b), pointToSegment(d, a, b)});
}

// Ground-plane distance between the segment ab and a convex footprint (0 when they touch).
float DistanceToFootprint(Engine::Vector3 a, Engine::Vector3 b, const std::vector<Engine::Vector3>& poly) {
    bool inside = true;  // a inside the polygon, whichever way it winds
    float sign = 0;
    float best = 1e9f;
    for (size_t i = 0; i < poly.size(); ++i) {
        Engine::Vector3 p = poly[i], q = poly[(i + 1) % poly.size()];
        const float c = (q.x - p.x) * (a.z - p.z) - (q.z - p.z) * (a.x - p.x);
        if (sign == 0) sign = c;
        if (c * sign < 0) inside = false;
        best = std::min(best, SegmentDistance(a, b, p, q));
    }
    return inside ? 0 : best;
}

}  // namespace

// Guards against waits counted per refresh visit but set as if in seconds: with 320 items and
// four visits a frame, a wait of 30 lasted 40 minutes of play. Every area's items must be back
// after half a minute to three minutes.
TEST(ShippedField, TakenItemsComeBackAfterHalfAMinuteToThreeMinutesOfPlay) {
    Game g;
    g.Start();
    g.building(CampType::Oar).level = 30;  // the whole field in reach, every area's items shown
    g.front->RunFor(kRefreshRound, kFrame);
    std::map<std::string, ItemSprite*> taken;  // one item of each area
    for (ItemSprite* item : ShownItems(g))
        if (item->Area && !taken.count(item->Area->name)) taken[item->Area->name] = item;
    ASSERT_EQ(taken.size(), 6u) << "every spawn area has a shown item";
    for (auto& [area, item] : taken) item->CheckGetArea(item->transform().position());
    for (auto& [area, item] : taken) ASSERT_TRUE(item->IsDelay) << area;

    std::map<std::string, double> back;
    const double start = Engine::Time::time;
    g.front->RunUntil(
        [&] {
            for (auto& [area, item] : taken)
                if (!item->IsDelay && !back.count(area)) back[area] = Engine::Time::time - start;
            return back.size() == taken.size();
        },
        static_cast<int>(200 / kFrame), kFrame);
    for (auto& [area, item] : taken) {
        ASSERT_TRUE(back.count(area)) << area << " still away after 200 s";
        EXPECT_GE(back[area], 30) << area;
        EXPECT_LE(back[area], 180) << area;
    }
}

// Guards against the long thin polygons of a monotone partition, over which the path search
// zigzags: the character walked two to four times the straight line across open ground. Every
// shown item must be reachable, and every walk to one whose straight line keeps clear of all
// obstacles at most 1.3 times that line, from the character's place and from every other shown
// item (the character walks on from each item it picks); walks around obstacles at most 1.6
// times (thin polygons made those four times as long).
TEST(ShippedField, WalksToShownItemsKeepCloseToTheStraightLine) {
    Game g;
    g.Start();
    const Engine::Vector3 home = g.rt->FindObjectOfType<Velbrook::PlayerControl>()->transform().position();
    const auto mesh = Engine::NavSystem::Get().navMesh();
    ASSERT_TRUE(mesh);
    const Engine::NavMeshBuildInput input = g.rt->FindObjectOfType<Engine::NavMeshSurface>()->CollectInput();
    ASSERT_GT(input.carves.size(), 10u) << "buildings, trees and the machine are cut out";
    // The mesh keeps the agent's radius, rounded up to whole cells, from obstacles, and its
    // borders are exact to about a cell: a line clear by a metre can be walked as it is.
    constexpr float kClear = 1.0f;

    for (int32_t level : {1, 5}) {
        g.building(CampType::Oar).level = level;
        g.front->RunFor(kRefreshRound, kFrame);
        std::vector<ItemSprite*> shown = ShownItems(g);
        ASSERT_GE(shown.size(), 10u) << level;
        std::vector<Engine::Vector3> from{home};
        for (ItemSprite* item : shown) from.push_back(item->transform().position());
        int free = 0;
        float worst = 0;
        Engine::NavMeshPath path;
        for (size_t i = 0; i < from.size(); ++i) {
            for (ItemSprite* item : shown) {
                const Engine::Vector3 to = item->transform().position();
                ASSERT_TRUE(mesh->CalculatePath(from[i], to, path));
                if (i == 0) {
                    EXPECT_EQ(path.status, Engine::NavMeshPathStatus::PathComplete) << item->gameObject()->name;
                }
                const float straight = Flat(from[i], to);
                if (straight < 1) continue;  // picked from where the character stands
                // Around the camp and the trees too the walk stays near the shortest one.
                EXPECT_LE(FlatLength(path) / straight, 1.6f) << "level " << level << ": " << from[i].x << ","
                                                             << from[i].z << " to " << item->gameObject()->name;
                bool clear = true;
                for (const auto& carve : input.carves)
                    clear = clear && DistanceToFootprint(from[i], to, carve.footprint) >= kClear;
                if (!clear) continue;
                ++free;
                const float ratio = FlatLength(path) / straight;
                worst = std::max(worst, ratio);
                EXPECT_LE(ratio, 1.3f) << "level " << level << ": " << from[i].x << "," << from[i].z << " to "
                                       << item->gameObject()->name << " (" << straight << " m)";
            }
        }
        EXPECT_GT(free, static_cast<int>(shown.size())) << "most walks cross open ground";
        RecordProperty("worst_ratio_level_" + std::to_string(level), std::to_string(worst));
    }
}

// Guards against a field whose nearest tree stood outside the ore works' first reach: a new
// player could not shake one. A tree inside it takes a tap through the real picker, and what it
// drops shows inside the reach and can be taken.
TEST(ShippedField, ATreeInsideTheFirstReachShakesAtATapAndDropsItemsToTake) {
    Game g;
    g.Start();
    Velbrook::CampManager& camp = g.camp();
    ASSERT_EQ(g.building(CampType::Oar).level, 1);
    FieldObject* tree = nullptr;
    for (FieldObject* fo : g.rt->FindObjectsOfType<FieldObject>())
        if (fo->gameObject()->tag == "Item" && camp.CheckOreArea(fo->transform().position())) tree = fo;
    ASSERT_NE(tree, nullptr) << "no touchable tree inside the first reach";

    const Engine::Vector3 trunk = tree->transform().position() + Engine::Vector3{0, 1.5f, 0};
    const Engine::Vector3 s = Engine::Camera::main()->WorldToScreenPoint(trunk);
    ASSERT_GT(s.z, 0) << "in front of the camera";
    ASSERT_TRUE(s.x > 0 && s.x < Engine::Screen::width() && s.y > 0 && s.y < Engine::Screen::height())
        << "the tree is on the first screen: " << s.x << "," << s.y;
    const size_t before = g.gm().ItemList.size();
    Engine::Input::InjectPress(0, {s.x, s.y});
    Engine::Input::InjectRelease(0, {s.x, s.y});
    g.front->RunFrames(3, kFrame);
    EXPECT_EQ(tree->state, FieldObject::State::Recast);
    ASSERT_EQ(g.gm().ItemList.size(), before + tree->followList.size());

    g.front->RunFor(kRefreshRound, kFrame);
    int32_t collected = 0;
    for (const auto& e : *g.record().itemData) collected += e->num;
    int drops = 0;
    for (const auto& h : tree->followItem) {
        ItemSprite* drop = h ? h->GetComponent<ItemSprite>() : nullptr;
        if (!drop || drop->IsDelay) continue;  // the character may have picked it already
        ++drops;
        EXPECT_TRUE(camp.CheckOreArea(drop->transform().position()));
        EXPECT_TRUE(drop->IsEnable()) << "a drop inside the reach shows";
        drop->CheckGetArea(drop->transform().position());
    }
    int32_t after = 0;
    for (const auto& e : *g.record().itemData) after += e->num;
    EXPECT_GT(drops, 0);
    EXPECT_GE(after - collected, drops) << "each drop left could be taken by a tap";
}

// Guards against items that showed everywhere until their first refresh visit (80 frames for
// 320 items): far outside the open area they flashed on the first screen and took taps. From
// the first frame on, what shows is exactly what lies inside the reach, and a tap in the first
// frame on a spot just outside it takes nothing.
TEST(ShippedField, TheFirstFrameShowsOnlyItemsInsideTheReach) {
    // Where to tap: an item outside the reach that the first screen shows the ground of. The
    // scene is built the same way every time, so a first run finds the spot.
    std::string outsideName;
    Engine::Vector2 tapAt;
    {
        Game probe;
        probe.Start();
        Velbrook::CampManager& camp = probe.camp();
        int inside = 0, outside = 0;
        float nearest = 1e9f;
        for (const auto& h : probe.gm().ItemList) {
            const Engine::Vector3 at = h->transform().position();
            if (camp.CheckOreArea(at)) {
                ++inside;
                EXPECT_TRUE(h->IsEnable()) << h->gameObject()->name;
                continue;
            }
            ++outside;
            EXPECT_FALSE(h->IsEnable()) << h->gameObject()->name << " shows outside the reach";
            // The nearest outside item on the screen more than 2 m beyond the reach, so that a
            // tap on its foot reaches no item inside (a tap takes what lies within 2 m).
            const Engine::Vector3 s = Engine::Camera::main()->WorldToScreenPoint({at.x, 0, at.z});
            const float beyond = Flat(at, camp.GetOreCamp()->transform().position()) - 9.2f;
            if (beyond > 2.1f && s.z > 0 && s.x > 20 && s.x < Engine::Screen::width() - 20 && s.y > 20 &&
                s.y < Engine::Screen::height() - 20 && beyond < nearest) {
                nearest = beyond;
                outsideName = h->gameObject()->name;
                tapAt = {s.x, s.y};
            }
        }
        EXPECT_GT(inside, 10);
        EXPECT_GT(outside, 200);
        ASSERT_FALSE(outsideName.empty()) << "the first screen shows ground outside the reach";
    }

    Game g;
    Engine::Input::InjectPress(0, tapAt);
    Engine::Input::InjectRelease(0, tapAt);
    g.Start();  // the press lands in the scene's first frame
    ItemSprite* target = g.rt->Find(outsideName)->GetComponent<ItemSprite>();
    EXPECT_FALSE(target->IsEnable());
    EXPECT_FALSE(target->IsDelay) << "taken by a tap in the first frame";
    g.front->Step(kFrame);
    EXPECT_EQ(g.record().itemData->Count(), 0);
}
