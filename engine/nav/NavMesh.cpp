/*
 * Turns walkable triangles and obstacle prisms into a single Detour tile and answers nearest-point
 * and path queries on it. Build runs Recast's stages in a fixed order, each feeding a later one:
 * height field, compact field, regions, contours, polygons, height detail, packed Detour data. A
 * failed stage returns an Error that carries Recast's own messages, while smart pointers release
 * the Recast objects made so far. SamplePosition and CalculatePath snap points with the same
 * filter and extents, and share the query object's search state, so calls must not overlap.
 */
#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace Engine {

namespace {

// Polygon flags. Detour finds no path over polygons whose flags the query filter does not
// include, and Recast leaves every flag 0: each walkable polygon must be flagged here.
constexpr unsigned short kWalkFlag = 0x01;
// Longest polygon corridor a query can return. A longer route is cut off here, so its last polygon
// is not the end polygon and CalculatePath reports it as partial.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
// Node pool of one corridor search. When it runs out, Detour hands back the way to the best
// polygon reached so far, which becomes a partial path.
constexpr int kMaxSearchNodes = 4096;

// Keeps Recast's error messages for the build's failure text.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) {}
    std::string errors;

protected:
    // Recast sends progress and warnings through here too. Only errors are kept, joined by "; " so
    // that several fit in Fail's one line.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, static_cast<size_t>(std::max(len, 0)));
    }
};

// The free function is a template argument, so the deleter holds no state, and every early return
// in Build releases what its pointers own.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

Error Fail(const std::string& what, const BuildContext& ctx) {
    return Error{"navigation mesh: " + what + (ctx.errors.empty() ? "" : " (" + ctx.errors + ")")};
}

void ToFloats(Vector3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
Vector3 FromFloats(const float* f) { return {f[0], f[1], f[2]}; }

dtQueryFilter WalkFilter() {
    dtQueryFilter f;
    f.setIncludeFlags(kWalkFlag);
    f.setExcludeFlags(0);
    return f;
}

}  // namespace

Result<std::shared_ptr<NavMesh>> NavMesh::Build(const NavMeshBuildInput& input, const NavMeshBuildSettings& s) {
    BuildContext ctx;
    if (input.triangles.size() < 3 || input.vertices.empty()) return Fail("no walkable triangles", ctx);
    // The first three tests are negated comparisons so that a NaN is refused as well: NaN > 0 is
    // false.
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || s.agentRadius < 0 || s.agentMaxClimb < 0)
        return Fail("cell sizes and agent height must be positive, radius and climb not negative", ctx);

    std::vector<float> verts(input.vertices.size() * 3);
    for (size_t i = 0; i < input.vertices.size(); ++i) ToFloats(input.vertices[i], &verts[i * 3]);
    const int nv = static_cast<int>(input.vertices.size());
    // Indices left over at the end are ignored: 7 indices make 2 triangles.
    const int nt = static_cast<int>(input.triangles.size() / 3);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Metres become whole cells, each rounded to the cautious side: clearance and radius up, climb
    // down. With the defaults, 1.6 / 0.1 gives 16 cells of height, 0.4 / 0.1 gives 4 of climb, and
    // 0.3 / 0.4 = 0.75 gives 1 cell of radius, so the real margin is 0.4 m.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    // Recast wants areas in cells while the settings give the side of a square: 8 becomes 64 cells
    // and 20 becomes 400.
    cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // Both detail values go to Recast in metres, unlike the cell counts above: 6 cells of 0.4 m
    // make a spacing of 2.4 m.
    cfg.detailSampleDist = cfg.cs * std::max(1.0f, s.detailSampleDistance);
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    // Room above the ground for the agent's clearance test.
    cfg.bmax[1] += s.agentHeight;
    // Recast rounds the extent to the nearest cell count: 200 m at 0.4 m is 500 cells, while a
    // strip 0.1 m wide gives 0 and is refused below.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width < 1 || cfg.height < 1) return Fail("the walkable ground has no horizontal extent", ctx);

    HeightfieldPtr solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Fail("out of memory for the height field", ctx);
    // Zero is RC_NULL_AREA. The marking below only writes the triangles that pass the slope test,
    // so the rest must already be unwalkable.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    // The slope is taken from the triangle's normal, which follows its winding, so a triangle that
    // faces down is not walkable however flat it is.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, input.triangles.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, input.triangles.data(), areas.data(), nt, *solid, cfg.walkableClimb))
        return Fail("rasterising the ground failed", ctx);
    // The order matters: this filter turns low steps within the climb height walkable again, and
    // the next two then remove ledges and spots with too little headroom, including among those
    // steps.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return Fail("building the compact height field failed", ctx);
    // The compact field holds its own copy of what later stages need, so the large voxel grid can
    // go early.
    solid.reset();

    // Obstacles are cut out before the erosion, so the erosion keeps agents their radius away
    // from them as from walls. Nothing of an obstacle is rasterised, so the floor under it is
    // removed here rather than left as an unreachable walkable island.
    for (const auto& carve : input.carves) {
        std::vector<float> poly(carve.footprint.size() * 3);
        for (size_t i = 0; i < carve.footprint.size(); ++i) ToFloats(carve.footprint[i], &poly[i * 3]);
        rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(carve.footprint.size()), carve.minY, carve.maxY,
                             RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return Fail("eroding by the agent radius failed", ctx);

    // Stays false when a stage fails or the partition value matches no case, so both end in the
    // same error.
    bool regions = false;
    switch (s.partition) {
        case NavMeshBuildSettings::Partition::Watershed:
            // Watershed grows its regions from the distance field, so that must be built first;
            // the other two partitions work without it.
            regions = rcBuildDistanceField(&ctx, *chf) &&
                      rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
            break;
        case NavMeshBuildSettings::Partition::Monotone:
            regions = rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
            break;
        case NavMeshBuildSettings::Partition::Layers:
            regions = rcBuildLayerRegions(&ctx, *chf, 0, cfg.minRegionArea);
            break;
    }
    if (!regions) return Fail("partitioning into regions failed", ctx);

    ContoursPtr contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return Fail("tracing contours failed", ctx);
    // Tracing succeeds with zero contours when slope, carving, erosion or the minimum region size
    // has removed all the ground.
    if (contours->nconts == 0) return Fail("nothing walkable is left", ctx);
    PolyMeshPtr pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh))
        return Fail("building polygons failed", ctx);
    DetailPtr detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
        return Fail("building the height detail failed", ctx);
    if (pmesh->npolys == 0) return Fail("nothing walkable is left", ctx);
    // Polygons store their vertices as 16-bit indices, and 0xffff is reserved to mean no vertex.
    if (pmesh->nverts >= 0xffff) return Fail("too many vertices for one tile (raise the cell size)", ctx);

    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    // Mesh vertices are whole cells counted from bmin, so Detour needs bmin, cs and ch to turn
    // them back into world metres. The agent sizes, in contrast, are given in metres here, not in
    // the cells of cfg.
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    std::memcpy(params.bmin, pmesh->bmin, sizeof(params.bmin));
    std::memcpy(params.bmax, pmesh->bmax, sizeof(params.bmax));
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    // Detour allocates this block and copies the mesh arrays into it, so the Recast objects may be
    // freed when Build returns. Until a tile holds the block, each failure has to release it with
    // dtFree.
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return Fail("packing the Detour data failed", ctx);

    // The constructor is private, which rules out make_shared. From here on, the destructor frees
    // the mesh and query on a failed return.
    std::shared_ptr<NavMesh> nav(new NavMesh());
    nav->mesh = dtAllocNavMesh();
    nav->query = dtAllocNavMeshQuery();
    if (!nav->mesh || !nav->query) {
        dtFree(data);
        return Fail("out of memory for the Detour mesh", ctx);
    }
    // With DT_TILE_FREE_DATA the mesh frees `data` once it holds it; a refused tile is not held.
    if (dtStatusFailed(nav->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return Fail("Detour refused the mesh", ctx);
    }
    // The mesh owns the data by now, so this failure must not free it again.
    if (dtStatusFailed(nav->query->init(nav->mesh, kMaxSearchNodes))) return Fail("Detour query set-up failed", ctx);
    nav->polygons = pmesh->npolys;
    nav->vertices = pmesh->nverts;
    nav->buildSettings = s;
    return nav;
}

// The query keeps a pointer to the mesh and goes first. Either may still be null after a failed
// Build, which both free functions accept.
NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

bool NavMesh::SamplePosition(Vector3 point, Vector3& onMesh) const {
    float c[3], e[3], nearest[3];
    ToFloats(point, c);
    ToFloats(queryExtents, e);
    dtQueryFilter filter = WalkFilter();
    dtPolyRef ref = 0;
    // Detour reports success even when no polygon lies within the extents; only the zero reference
    // tells, and `nearest` is then not set.
    if (dtStatusFailed(query->findNearestPoly(c, e, &filter, &ref, nearest)) || !ref) return false;
    onMesh = FromFloats(nearest);
    return true;
}

// The result is reset first and corners are added only at the very end, so each false return
// leaves an empty, invalid path.
bool NavMesh::CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const {
    path.corners.clear();
    path.status = NavMeshPathStatus::PathInvalid;
    dtQueryFilter filter = WalkFilter();
    float c[3], e[3], start[3], end[3];
    ToFloats(queryExtents, e);
    dtPolyRef startRef = 0, endRef = 0;
    ToFloats(from, c);
    if (dtStatusFailed(query->findNearestPoly(c, e, &filter, &startRef, start)) || !startRef) return false;
    ToFloats(to, c);
    if (dtStatusFailed(query->findNearestPoly(c, e, &filter, &endRef, end)) || !endRef) return false;

    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    // The straight walk when nothing stands in the way. The corridor search below measures its
    // costs between the midpoints of polygon edges; over the large polygons of open ground those
    // can be metres off the true distance, and the corridor it picks, which the walk then
    // follows, may swing far to one side of the direct line.
    float t = 0, normal[3];
    // A t of FLT_MAX means the ray met no wall. The ray ignores height, so the last polygon is
    // compared too: with one floor above another, it can arrive below the target without being on
    // the target's polygon.
    if (dtStatusSucceed(query->raycast(startRef, start, end, &filter, &t, normal, polys, &npolys, kMaxPathPolys)) &&
        t == FLT_MAX && npolys > 0 && polys[npolys - 1] == endRef) {
        path.corners = {FromFloats(start), FromFloats(end)};
        path.status = NavMeshPathStatus::PathComplete;
        return true;
    }
    npolys = 0;
    dtStatus st = query->findPath(startRef, endRef, start, end, &filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    // The flag covers a search that could not reach the end; the comparison also catches a
    // corridor cut at kMaxPathPolys.
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
    if (partial) {
        // Walk to the point of the last reached polygon nearest to the wanted end.
        float closest[3];
        if (dtStatusSucceed(query->closestPointOnPoly(polys[npolys - 1], end, closest, nullptr)))
            std::memcpy(end, closest, sizeof(end));
    }
    float corners[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int ncorners = 0;
    // Pulls the corridor tight into corners. The first corner is the snapped start, which the
    // agent relies on when it begins with corner 1.
    st = query->findStraightPath(start, end, polys, npolys, corners, flags, refs, &ncorners, kMaxCorners);
    if (dtStatusFailed(st) || ncorners == 0) return false;
    for (int i = 0; i < ncorners; ++i) path.corners.push_back(FromFloats(&corners[i * 3]));
    // A walk with more than kMaxCorners corners keeps its first ones and counts as partial, since
    // it stops short of the end.
    path.status = partial || dtStatusDetail(st, DT_BUFFER_TOO_SMALL) ? NavMeshPathStatus::PathPartial
                                                                     : NavMeshPathStatus::PathComplete;
    return true;
}

void NavMesh::Triangulate(std::vector<Vector3>& outVertices, std::vector<int>& outTriangles) const {
    outVertices.clear();
    outTriangles.clear();
    // The pointer to const picks Detour's public getTile; the overload for a non-const mesh is
    // private.
    const dtNavMesh* m = mesh;
    for (int t = 0; t < m->getMaxTiles(); ++t) {
        const dtMeshTile* tile = m->getTile(t);
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            int base = static_cast<int>(outVertices.size());
            for (int v = 0; v < poly.vertCount; ++v) outVertices.push_back(FromFloats(&tile->verts[poly.verts[v] * 3]));
            // Polygons are convex, so a fan from the first vertex covers them: 5 vertices give
            // (0,1,2), (0,2,3) and (0,3,4). Vertices are repeated for each polygon, and heights
            // come from the polygon corners, not the detail mesh.
            for (int v = 2; v < poly.vertCount; ++v) outTriangles.insert(outTriangles.end(), {base, base + v - 1, base + v});
        }
    }
}

}  // namespace Engine
