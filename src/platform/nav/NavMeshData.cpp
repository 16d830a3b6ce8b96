/*
 * Turns triangles and boxes into a Detour navigation mesh with Recast, answers nearest-point
 * queries on it, and walks a point along it. Build checks the settings, gathers the shapes into
 * one triangle soup, rasterises them into a height field, carves out obstacles, traces regions
 * into polygons and hands those to Detour. A walker must be placed on a built mesh before it takes
 * a target, and then advances step by step through a corridor of polygons. Each build raises the
 * mesh's generation, and a walker placed on an earlier generation counts as no longer placed,
 * since its polygon references belong to the old mesh.
 */
#include "platform/nav/NavMeshData.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hr {

namespace {

// Largest grid a build may allocate: 16 million columns (about 1.2 km square at 0.3 m).
constexpr long long kMaxGridCells = 1LL << 24;
constexpr int kMaxSearchNodes = 4096;
// Size of both the path buffer in SetTarget and the walker's corridor, so a found path always
// fits. A longer way is cut to its first 512 polygons, and SetTarget then treats it like an
// unreachable target.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 64;
// Detour refuses mesh data with more than 6 vertices per polygon.
constexpr int kVertsPerPoly = 6;

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Detour keeps polygon flags in 16 bits, one for each area 0 to 15. A mask of -1 becomes 0xffff,
// which is every area.
unsigned short AreaFlags(int areas) {
    return static_cast<unsigned short>(static_cast<unsigned>(areas) & 0xffffu);
}

// A polygon passes when its flags share a bit with the mask: area 3 carries flag 8, so a mask of 8
// or 12 lets it through and a mask of 4 does not. A mask of 0 matches nothing.
dtQueryFilter FilterFor(int areas) {
    dtQueryFilter filter;
    filter.setIncludeFlags(AreaFlags(areas));
    filter.setExcludeFlags(0);
    return filter;
}

// Owns Recast's working data for one build, so every early return in Build frees it. An allocation
// may give null; Build checks all five before using them.
struct RecastBuffers {
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    ~RecastBuffers() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// The triangles of every shape as flat arrays, with each triangle's Recast area (0: not
// walkable, 1 + shape area otherwise).
struct TriangleSoup {
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    // Kept apart from `areas` because Recast's slope test writes just one walkable value there;
    // Build merges the two afterwards.
    std::vector<int> shapeArea;  // per triangle, the shape's own area
    // Obstacles: the outline seen from above (a convex polygon, y unused) and the heights.
    struct Obstacle {
        // Flat x, y, z triples, as Recast reads them, so 9 floats are the least that enclose an
        // area.
        std::vector<float> outline;
        float low = 0, high = 0;
    };
    std::vector<Obstacle> obstacles;
    float bmin[3] = {0, 0, 0};
    float bmax[3] = {0, 0, 0};
};

// An obstacle's outline seen from above: the convex hull of its vertices (monotone chain).
TriangleSoup::Obstacle ObstacleOf(const std::vector<Vec3>& vertices) {
    std::vector<Vec3> points = vertices;
    // The chain needs the points in order of x, with z settling ties.
    std::sort(points.begin(), points.end(),
              [](Vec3 a, Vec3 b) { return a.x != b.x ? a.x < b.x : a.z < b.z; });
    auto turn = [](Vec3 o, Vec3 a, Vec3 b) {
        // Cross product of the two edges from `o`: positive for a left turn in the x-z plane. For
        // (0,0), (1,0), (1,1) it is 1. The loops drop the middle point at 0 or less, so points on
        // a straight edge and duplicates go too.
        return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
    };
    std::vector<Vec3> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {  // lower side
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // Runs back from the last point but one. `lower` keeps the pops from eating into the finished
    // lower side. The start index relies on at least one point; Collect passes three or more.
    for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {  // upper side
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
            --k;
        hull[k++] = points[i - 1];
    }
    // The upper side ends on the starting point again, so the last entry goes: a square gives 5
    // entries and keeps 4. Points all on one line leave fewer than three corners, and Build skips
    // such an outline.
    hull.resize(k > 1 ? k - 1 : k);
    TriangleSoup::Obstacle o;
    o.low = o.high = vertices.front().y;
    for (Vec3 v : vertices) {
        o.low = std::min(o.low, v.y);
        o.high = std::max(o.high, v.y);
    }
    for (Vec3 v : hull)
        o.outline.insert(o.outline.end(), {v.x, 0, v.z});
    return o;
}

// Checks each shape and adds it to the soup, stopping at the first error with a message that names
// the shape by its place in the list. The soup may be half filled then, so it must not be used
// after an error.
NavMeshBuildError Collect(const NavMeshGeometry& geometry, TriangleSoup& soup) {
    auto addVertex = [&](Vec3 v) {
        soup.verts.insert(soup.verts.end(), {v.x, v.y, v.z});
        return static_cast<int>(soup.verts.size() / 3 - 1);
    };
    auto badArea = [](int area) { return area < 0 || area > NavMeshData::kMaxArea; };
    for (size_t m = 0; m < geometry.meshes.size(); ++m) {
        const auto& mesh = geometry.meshes[m];
        const std::string which = "triangle mesh " + std::to_string(m);
        if (badArea(mesh.area))
            return which + " has area " + std::to_string(mesh.area) + ", not 0..15";
        if (mesh.indices.size() % 3 != 0)
            return which + " has an index count that is not a multiple of 3";
        for (Vec3 v : mesh.vertices)
            if (!Finite(v)) return which + " has a vertex that is not a finite number";
        for (int index : mesh.indices)
            if (index < 0 || index >= static_cast<int>(mesh.vertices.size()))
                return which + " has index " + std::to_string(index) + " outside its " +
                       std::to_string(mesh.vertices.size()) + " vertices";
        // An obstacle gives its outline and heights but no triangles, so its own top never becomes
        // floor and it does not widen the bounds. Its indices were still checked above.
        if (!mesh.walkable) {
            if (mesh.vertices.size() >= 3) soup.obstacles.push_back(ObstacleOf(mesh.vertices));
            continue;
        }
        // Indices count from the mesh's own first vertex, so they are shifted by what the soup
        // already holds: with 8 vertices there, index 2 becomes 10.
        const int base = static_cast<int>(soup.verts.size() / 3);
        for (Vec3 v : mesh.vertices)
            addVertex(v);
        for (size_t i = 0; i < mesh.indices.size(); ++i) {
            soup.tris.push_back(base + mesh.indices[i]);
            // Once for every third index, so shapeArea has one entry per triangle.
            if (i % 3 == 2) soup.shapeArea.push_back(mesh.area);
        }
    }
    for (size_t b = 0; b < geometry.boxes.size(); ++b) {
        const auto& box = geometry.boxes[b];
        const std::string which = "box " + std::to_string(b);
        if (badArea(box.area))
            return which + " has area " + std::to_string(box.area) + ", not 0..15";
        if (!Finite(box.min) || !Finite(box.max))
            return which + " has a corner that is not a finite number";
        if (!(box.min.x < box.max.x && box.min.y < box.max.y && box.min.z < box.max.z))
            return which + " has a zero or negative size";
        const int base = static_cast<int>(soup.verts.size() / 3);
        // Each bit of `i` picks the high side of one axis: corner 5 (binary 101) lies at max x,
        // min y, max z.
        for (int i = 0; i < 8; ++i)
            addVertex({(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                       (i & 4) ? box.max.z : box.min.z});
        // Corners by bit: 1 = +x, 2 = +y, 4 = +z. Faces wound so their normals point out
        // (Recast takes (v1 - v0) x (v2 - v0) as the normal).
        static constexpr int kFaces[12][3] = {
            {2, 6, 7}, {2, 7, 3},  // top (+y)
            {0, 1, 5}, {0, 5, 4},  // bottom (-y)
            {1, 3, 7}, {1, 7, 5},  // +x
            {0, 4, 6}, {0, 6, 2},  // -x
            {4, 5, 7}, {4, 7, 6},  // +z
            {0, 2, 3}, {0, 3, 1},  // -z
        };
        for (const auto& face : kFaces) {
            for (int corner : face)
                soup.tris.push_back(base + corner);
            soup.shapeArea.push_back(box.area);
        }
    }
    // Obstacles alone end here as well, since they add no triangles.
    if (soup.tris.empty()) return "there is no geometry to build from";
    rcCalcBounds(soup.verts.data(), static_cast<int>(soup.verts.size() / 3), soup.bmin, soup.bmax);
    return {};
}

// Run before any arithmetic on the settings, because Build divides by the cell sizes. A climb or
// smallest region of 0 is allowed.
NavMeshBuildError CheckSettings(const NavMeshBuildSettings& s) {
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    if (!positive(s.cellSize) || !positive(s.cellHeight))
        return "the cell size and height must be positive";
    if (!positive(s.agentRadius) || !positive(s.agentHeight))
        return "the agent radius and height must be positive";
    if (!std::isfinite(s.agentClimb) || s.agentClimb < 0)
        return "the agent climb must not be negative";
    // Written as a negated range so that a NaN, which fails both comparisons, is rejected.
    if (!(s.agentSlope > 0 && s.agentSlope < 90))
        return "the agent slope must lie between 0 and 90 degrees";
    if (!std::isfinite(s.minRegionArea) || s.minRegionArea < 0)
        return "the smallest region must not be negative";
    if (s.within && !(Finite(s.within->min) && Finite(s.within->max) &&
                      s.within->min.x < s.within->max.x && s.within->min.z < s.within->max.z))
        return "the area to build is not a finite, non-empty rectangle";
    return {};
}

// The nearest point of a polygon within `radius` of `center` (a sphere), over every polygon
// the search box touches; Detour's own nearest-polygon search prefers polygons under the
// point, which is not the nearest point in space.
class NearestInSphere : public dtPolyQuery {
  public:
    // The bound starts at the radius squared, which trims the search box to a sphere: with radius
    // 2, a point off by (2, 2, 1) has a squared distance of 9, over the bound of 4. `center` is
    // kept as a pointer and must outlive the query.
    NearestInSphere(const dtNavMeshQuery& query, const float* center, float radius)
        : query_(query), center_(center), bestSq_(radius * radius) {}
    // Detour may call this several times with batches of polygons, so the best hit is carried in
    // the members from one call to the next.
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float closest[3];
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], center_, closest, nullptr)))
                continue;
            const float d = dtVdistSqr(center_, closest);
            // Equality counts, so a point exactly at the radius is found, and a radius of 0 still
            // finds a point on the surface.
            if (d <= bestSq_) {
                bestSq_ = d;
                ref = refs[i];
                dtVcopy(point, closest);
            }
        }
    }
    // 0 is Detour's null reference and means nothing was found.
    dtPolyRef ref = 0;
    float point[3] = {0, 0, 0};

  private:
    const dtNavMeshQuery& query_;
    const float* center_;
    float bestSq_;
};

struct NearestHit {
    dtPolyRef ref;
    Vec3 point;
};

// Shared by sampling, placing and targeting. Input that is not finite, or a negative distance,
// gives nothing rather than reaching Detour.
std::optional<NearestHit> Nearest(const dtNavMeshQuery& query, Vec3 point, float maxDistance,
                                  int areas) {
    if (!Finite(point) || !std::isfinite(maxDistance) || maxDistance < 0) return std::nullopt;
    const float center[3] = {point.x, point.y, point.z};
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    const dtQueryFilter filter = FilterFor(areas);
    NearestInSphere nearest(query, center, maxDistance);
    if (dtStatusFailed(query.queryPolygons(center, extents, &filter, &nearest)) || !nearest.ref)
        return std::nullopt;
    return NearestHit{nearest.ref, {nearest.point[0], nearest.point[1], nearest.point[2]}};
}

}  // namespace

// Owns the Detour objects of one finished build. The query works on the mesh by pointer, so the
// two live and die together.
struct NavMeshData::Detour {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    int polygons = 0;
    ~Detour() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

// Defined here, where Detour is a complete type, so that the owned `detour_` can be destroyed.
NavMeshData::NavMeshData() = default;
NavMeshData::~NavMeshData() = default;

bool NavMeshData::IsBuilt() const {
    return detour_ != nullptr;
}

int NavMeshData::PolygonCount() const {
    return detour_ ? detour_->polygons : 0;
}

NavMeshBuildError NavMeshData::Build(const NavMeshGeometry& geometry,
                                     const NavMeshBuildSettings& s) {
    // The old mesh goes first, so any error below leaves the data unbuilt instead of out of date.
    detour_.reset();
    // Raised even when the build then fails, so walkers placed earlier notice that their polygons
    // are gone.
    ++generation_;
    if (NavMeshBuildError error = CheckSettings(s); !error.empty()) return error;
    TriangleSoup soup;
    if (NavMeshBuildError error = Collect(geometry, soup); !error.empty()) return error;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Each rounding goes against the agent, so the grid never promises more room than there is.
    // With cells 0.25 high and 0.3 wide, a height of 1.8 takes 8 cells, a climb of 0.4 gives 1,
    // and a radius of 0.5 takes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // Recast wants this in cells: 12 m at 0.25 m is 48.
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // From square metres to a count of cells: 2 square metres at 0.25 m is 32 cells. The merge
    // size below is a plain 400 cells, so the ground it covers changes with the cell size.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = kVertsPerPoly;
    cfg.detailSampleDist = 6 * s.cellSize;
    cfg.detailSampleMaxError = s.cellHeight;
    rcVcopy(cfg.bmin, soup.bmin);
    rcVcopy(cfg.bmax, soup.bmax);
    // Only x and z are narrowed, to the overlap of both rectangles: geometry from 0 to 100 with an
    // area from 80 to 120 leaves 80 to 100. No overlap at all is an error.
    if (s.within) {
        // Recast cuts the triangles at the grid's sides.
        cfg.bmin[0] = std::max(cfg.bmin[0], s.within->min.x);
        cfg.bmin[2] = std::max(cfg.bmin[2], s.within->min.z);
        cfg.bmax[0] = std::min(cfg.bmax[0], s.within->max.x);
        cfg.bmax[2] = std::min(cfg.bmax[2], s.within->max.z);
        if (!(cfg.bmin[0] < cfg.bmax[0] && cfg.bmin[2] < cfg.bmax[2]))
            return "the area to build lies outside the geometry";
    }
    // A cell of room round the geometry (a flat wall would make a grid with no cells), and
    // room above the highest surface for the agent, so a roof is walkable too.
    cfg.bmin[0] -= cfg.cs;
    cfg.bmin[2] -= cfg.cs;
    cfg.bmax[0] += cfg.cs;
    cfg.bmax[2] += cfg.cs;
    cfg.bmax[1] += s.agentHeight;
    // Worked out in doubles and checked before Recast turns the sizes into ints, so a huge span
    // gives an error and not an overflow. 3000 x 3000 m at 0.5 m would be 36 million cells and is
    // refused, though each side has only 6000.
    const double spanX = cfg.bmax[0] - cfg.bmin[0], spanZ = cfg.bmax[2] - cfg.bmin[2];
    const double cellsX = std::ceil(spanX / cfg.cs), cellsZ = std::ceil(spanZ / cfg.cs);
    if (cellsX * cellsZ > static_cast<double>(kMaxGridCells) || cellsX > 0xfffe || cellsZ > 0xfffe)
        return "the geometry spans " + std::to_string(static_cast<long long>(spanX)) + " x " +
               std::to_string(static_cast<long long>(spanZ)) + " m, too much for cells of " +
               std::to_string(cfg.cs) + " m";
    // Recast stores span heights in a few bits, so the grid's height in cells is limited as well.
    // The agent's headroom added above counts towards it.
    if ((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch >= RC_SPAN_MAX_HEIGHT)
        return "the geometry is " +
               std::to_string(static_cast<long long>(cfg.bmax[1] - cfg.bmin[1])) +
               " m tall, too much for cells of " + std::to_string(cfg.ch) + " m";
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    // False turns off Recast's logging and timers; errors are told by the return values.
    rcContext ctx(false);
    RecastBuffers rc;
    const int nverts = static_cast<int>(soup.verts.size() / 3);
    const int ntris = static_cast<int>(soup.tris.size() / 3);
    if (!rc.hf || !rc.chf || !rc.cset || !rc.pmesh || !rc.dmesh) return "out of memory";
    if (!rcCreateHeightfield(&ctx, *rc.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                             cfg.ch))
        return "out of memory for the height field";
    // Every triangle starts as not walkable, and the slope test marks only those flat enough.
    // Steep ones stay in the soup and are rasterised as solid ground nobody may stand on.
    soup.areas.assign(ntris, RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, soup.verts.data(), nverts,
                            soup.tris.data(), ntris, soup.areas.data());
    // Shifted by one because 0 is Recast's mark for not walkable: shape area 0 becomes 1 and 15
    // becomes 16. The shift is undone before the polygons go to Detour.
    for (int t = 0; t < ntris; ++t)
        if (soup.areas[t] != RC_NULL_AREA)
            soup.areas[t] = static_cast<unsigned char>(1 + soup.shapeArea[t]);
    if (!rcRasterizeTriangles(&ctx, soup.verts.data(), nverts, soup.tris.data(), soup.areas.data(),
                              ntris, *rc.hf, cfg.walkableClimb))
        return "the triangles could not be rasterised";
    // The order matters. This first pass makes low steps such as kerbs walkable again, and the
    // next two then take away ledges and places with too little headroom, including any it has
    // just restored.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *rc.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *rc.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *rc.hf);
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *rc.hf, *rc.chf))
        return "out of memory for the compact height field";
    // Obstacles take the floor they stand on (from a step below their foot) and everything
    // inside them; the erosion then keeps the agent's radius clear of them.
    for (const TriangleSoup::Obstacle& o : soup.obstacles)
        if (o.outline.size() >= 9)
            rcMarkConvexPolyArea(&ctx, o.outline.data(), static_cast<int>(o.outline.size() / 3),
                                 o.low - s.agentClimb, o.high, RC_NULL_AREA, *rc.chf);
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *rc.chf))
        return "the agent radius could not be applied";
    // Splitting into regions reads the distance field, so that has to come first. The border size
    // is 0 because the whole mesh is a single tile.
    if (!rcBuildDistanceField(&ctx, *rc.chf) ||
        !rcBuildRegions(&ctx, *rc.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return "the walkable area could not be split into regions";
    if (!rcBuildContours(&ctx, *rc.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *rc.cset))
        return "the region outlines could not be traced";
    if (!rcBuildPolyMesh(&ctx, *rc.cset, cfg.maxVertsPerPoly, *rc.pmesh))
        return "the polygons could not be made";
    // Caught here to give a clear message, since Detour cannot make a mesh without polygons. A
    // floor narrower than twice the agent's radius ends up here, as the erosion eats it from both
    // sides.
    if (rc.pmesh->npolys == 0)
        return "no surface is walkable (flat enough, wide and high enough for the agent)";
    // Samples heights from the compact field, so points on sloping or uneven ground follow the
    // surface and not just the flat polygon.
    if (!rcBuildPolyMeshDetail(&ctx, *rc.pmesh, *rc.chf, cfg.detailSampleDist,
                               cfg.detailSampleMaxError, *rc.dmesh))
        return "the surface heights could not be sampled";

    // Detour keeps the area index and answers area masks through the polygon flags.
    for (int i = 0; i < rc.pmesh->npolys; ++i) {
        // Undoes the shift by one: a stored 3 is area 2 and gets flag 4. Areas end at 15, so the
        // flag fits its 16 bits.
        const int area = rc.pmesh->areas[i] - 1;
        rc.pmesh->areas[i] = static_cast<unsigned char>(area);
        rc.pmesh->flags[i] = static_cast<unsigned short>(1u << area);
    }
    dtNavMeshCreateParams params{};
    params.verts = rc.pmesh->verts;
    params.vertCount = rc.pmesh->nverts;
    params.polys = rc.pmesh->polys;
    params.polyAreas = rc.pmesh->areas;
    params.polyFlags = rc.pmesh->flags;
    params.polyCount = rc.pmesh->npolys;
    params.nvp = rc.pmesh->nvp;
    params.detailMeshes = rc.dmesh->meshes;
    params.detailVerts = rc.dmesh->verts;
    params.detailVertsCount = rc.dmesh->nverts;
    params.detailTris = rc.dmesh->tris;
    params.detailTriCount = rc.dmesh->ntris;
    // These three are in metres, unlike the cell counts in `cfg`.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, rc.pmesh->bmin);
    rcVcopy(params.bmax, rc.pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The tree lets box searches such as the one in Nearest skip most polygons.
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    // On success `data` belongs to this function until the mesh takes it over.
    if (!dtCreateNavMeshData(&params, &data, &dataSize))
        return "the polygons are too many for one mesh (" + std::to_string(rc.pmesh->nverts) +
               " vertices)";

    // Filled as a local and moved into `detour_` only at the end, so a failure on the way leaves
    // IsBuilt() false.
    auto detour = std::make_unique<Detour>();
    detour->mesh = dtAllocNavMesh();
    detour->query = dtAllocNavMeshQuery();
    if (!detour->mesh || !detour->query) {
        dtFree(data);
        return "out of memory";
    }
    // With DT_TILE_FREE_DATA the mesh frees the data once init succeeds. If init fails the data is
    // still ours to free; after this point it must not be freed here, which is why the next error
    // simply returns.
    if (dtStatusFailed(detour->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return "Detour refused the mesh data";
    }
    if (dtStatusFailed(detour->query->init(detour->mesh, kMaxSearchNodes)))
        return "out of memory for queries";
    detour->polygons = rc.pmesh->npolys;
    detour_ = std::move(detour);
    return {};
}

// Gives nothing both when no mesh is built and when no allowed polygon lies within the distance.
std::optional<Vec3> NavMeshData::SamplePosition(Vec3 point, float maxDistance, int areas) const {
    if (!detour_) return std::nullopt;
    if (auto hit = Nearest(*detour_->query, point, maxDistance, areas)) return hit->point;
    return std::nullopt;
}

// --- NavMeshWalker ---------------------------------------------------------------------------

struct NavMeshWalker::Corridor {
    // A handle, so that a mesh destroyed under the walker reads as null.
    Handle<NavMeshData> mesh;
    // The mesh's generation at the time of placing; Query compares it.
    int generation = 0;
    int areas = NavMeshData::AllAreas;
    dtQueryFilter filter;
    dtPathCorridor corridor;
    // Length of the way left, cached so that reading it needs no corner search.
    float remaining = 0;

    // The one gate to the mesh: null when it is gone, has been built again or failed to build. The
    // corridor's polygon references mean nothing in another build, so callers must check this
    // before using them.
    dtNavMeshQuery* Query() const {
        NavMeshData* m = mesh.Get();
        return m && m->generation() == generation && m->detour_ ? m->detour_->query : nullptr;
    }

    // The rest of the way through the corridor's corners; a way with more corners than fit
    // counts the last stretch as a straight line to the target.
    float MeasureRemaining() {
        dtNavMeshQuery* query = Query();
        if (!query) return 0;
        float verts[kMaxCorners * 3];
        unsigned char flags[kMaxCorners];
        dtPolyRef polys[kMaxCorners];
        const int n = corridor.findCorners(verts, flags, polys, kMaxCorners, query, &filter);
        const float* from = corridor.getPos();
        float length = 0;
        // Adds up the stretches from the position through each corner: 3 m to a bend and 4 m on to
        // the end make 7.
        for (int i = 0; i < n; ++i) {
            length += dtVdist(from, &verts[i * 3]);
            from = &verts[i * 3];
        }
        // Without the end flag the corners stopped short of the target, so the rest is added as a
        // straight line. That also covers a search that found no corners.
        if (n == 0 || !(flags[n - 1] & DT_STRAIGHTPATH_END))
            length += dtVdist(from, corridor.getTarget());
        return length;
    }
};

// Defined here because Corridor is complete only in this file, and destroying or moving a walker
// needs its full type.
NavMeshWalker::NavMeshWalker() = default;
NavMeshWalker::~NavMeshWalker() = default;
NavMeshWalker::NavMeshWalker(NavMeshWalker&&) noexcept = default;
NavMeshWalker& NavMeshWalker::operator=(NavMeshWalker&&) noexcept = default;

// Puts the walker on the mesh at the point nearest `position`. It lets go of its old place first,
// so a failure leaves it unplaced, and any way it had is forgotten either way. The areas given
// here also limit later targets and paths.
bool NavMeshWalker::Place(NavMeshData& mesh, Vec3 position, float searchDistance, int areas) {
    corridor_.reset();
    hasPath_ = false;
    if (!mesh.detour_) return false;
    auto hit = Nearest(*mesh.detour_->query, position, searchDistance, areas);
    if (!hit) return false;
    auto c = std::make_unique<Corridor>();
    if (!c->corridor.init(kMaxPathPolys)) return false;
    c->mesh = &mesh;
    c->generation = mesh.generation();
    c->areas = areas;
    c->filter = FilterFor(areas);
    const float pos[3] = {hit->point.x, hit->point.y, hit->point.z};
    // A corridor of one polygon with the position as its own target: placed, but with nowhere to
    // go.
    c->corridor.reset(hit->ref, pos);
    corridor_ = std::move(c);
    return true;
}

// Turns false by itself when the mesh is rebuilt or destroyed; the walker then has to be placed
// again.
bool NavMeshWalker::Placed() const {
    return corridor_ && corridor_->Query();
}

// Shrinks the corridor to the polygon underfoot, so the walker stays placed where it stands.
void NavMeshWalker::ClearPath() {
    hasPath_ = false;
    if (!corridor_) return;
    corridor_->corridor.reset(corridor_->corridor.getFirstPoly(), corridor_->corridor.getPos());
    corridor_->remaining = 0;
}

// Plans a way from the current position. The corridor is not changed until everything has
// succeeded, so a false result leaves the earlier way in force.
bool NavMeshWalker::SetTarget(Vec3 target, float searchDistance) {
    if (!Placed()) return false;
    Corridor& c = *corridor_;
    dtNavMeshQuery* query = c.Query();
    auto end = Nearest(*query, target, searchDistance, c.areas);
    if (!end) return false;
    float endPos[3] = {end->point.x, end->point.y, end->point.z};
    dtPolyRef path[kMaxPathPolys];
    int count = 0;
    // When the target cannot be reached, Detour still reports success and returns the path to the
    // polygon it got closest with, so the status alone does not tell; the last polygon is compared
    // below.
    const dtStatus status =
        query->findPath(c.corridor.getFirstPoly(), end->ref, c.corridor.getPos(), endPos, &c.filter,
                        path, &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return false;
    if (path[count - 1] != end->ref) {
        // Unreachable: the way ends at the point of the last reachable polygon nearest the target.
        float closest[3];
        if (dtStatusFailed(query->closestPointOnPoly(path[count - 1], endPos, closest, nullptr)))
            return false;
        dtVcopy(endPos, closest);
    }
    // The end point must lie on the last polygon of the path, which the step above ensures for a
    // path that stops early.
    c.corridor.setCorridor(endPos, path, count);
    hasPath_ = true;
    c.remaining = c.MeasureRemaining();
    return true;
}

// Moves up to `distance` metres along the way, halting `stopShort` metres before its end, and
// returns the new position. Without a way, or with the mesh gone, it returns the position
// unchanged.
Vec3 NavMeshWalker::Advance(float distance, float stopShort) {
    if (!hasPath_ || !Placed()) return position();
    Corridor& c = *corridor_;
    dtNavMeshQuery* query = c.Query();
    // With 2 m left and a stop at 1.8 m, a step of 0.5 is cut to 0.2. A walker already inside the
    // stopping distance gets a negative budget and skips the loop.
    float budget = std::min(distance, c.remaining - std::max(stopShort, 0.0f));
    // Corner by corner, so the walker never cuts across a wall between two corners.
    for (int step = 0; step < kMaxCorners && budget > 1e-5f; ++step) {
        // Detour's straight path starts with the position itself, which the corridor prunes:
        // ask for a few corners to get the next one.
        float corners[3 * 3];
        unsigned char flags[3];
        dtPolyRef polys[3];
        if (c.corridor.findCorners(corners, flags, polys, 3, query, &c.filter) == 0) break;
        const float* corner = corners;
        const float* pos = c.corridor.getPos();
        const float d = dtVdist(pos, corner);
        float next[3];
        // A corner within reach is taken exactly and the rest of the budget goes to the next one:
        // 0.5 to spend with a corner 0.3 away leaves 0.2 for the stretch beyond.
        if (d <= budget) {
            dtVcopy(next, corner);
        } else {
            // Here `d` is larger than the budget, which is above zero, so the division is sound
            // and the fraction stays below 1.
            dtVlerp(next, pos, corner, budget / d);
        }
        float before[3];
        // `pos` points into the corridor and changes with movePosition, so the old place has to be
        // copied first.
        dtVcopy(before, pos);
        // Slides over the mesh surface towards `next`, so the position stays on the mesh and takes
        // its height, and may end short of `next`.
        if (!c.corridor.movePosition(next, query, &c.filter)) break;
        const float moved = dtVdist(before, c.corridor.getPos());
        // No progress means the walker is stuck or already there; going on would only repeat the
        // same step.
        if (moved < 1e-6f) break;
        budget -= std::min(d, budget);
    }
    // Measured anew because the corners change as the corridor moves. `hasPath_` stays true on
    // arrival, until ClearPath or Place resets it.
    c.remaining = c.MeasureRemaining();
    return position();
}

// Still gives the last position after the mesh has gone, because the corridor keeps its own copy;
// a default Vec3 when the walker is not in a corridor.
Vec3 NavMeshWalker::position() const {
    if (!corridor_) return {};
    const float* p = corridor_->corridor.getPos();
    return {p[0], p[1], p[2]};
}

// Reads the cached length, which SetTarget, Advance and ClearPath keep up to date.
float NavMeshWalker::RemainingDistance() const {
    return hasPath_ && corridor_ ? corridor_->remaining : 0;
}

}  // namespace hr
