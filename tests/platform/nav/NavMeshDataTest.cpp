// Navigation meshes on their own: nearest-point samples and builds that cannot succeed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "NavYard.h"
#include "platform/nav/NavMeshData.h"

namespace {

using hr::NavMeshData;
using hr::Vec3;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One query against the shared yard mesh; `areas` is a bit mask, and `expected` is left empty
// where nothing should be found.
struct SampleCase {
    const char* what;
    Vec3 point;
    float maxDistance;
    int areas;
    bool found;
    Vec3 expected;  // when found, within kTolerance (the mesh lies up to one cell off the ground)
};
constexpr float kTolerance = 0.6f;

class Samples : public ::testing::TestWithParam<SampleCase> {
  protected:
    // The mesh is built once for all rows, which then only query it. A test that rebuilt or
    // changed it would affect the rows after it.
    static void SetUpTestSuite() { ASSERT_EQ(yard.Build(hrtest::NavYard()), ""); }
    static NavMeshData yard;
};
NavMeshData Samples::yard;

TEST_P(Samples, NearestPointWithinTheDistance) {
    const SampleCase& c = GetParam();
    const auto hit = yard.SamplePosition(c.point, c.maxDistance, c.areas);
    // Ends the row if the outcome is wrong, and the return below covers the expected misses, so
    // the hit is read only when there is one.
    ASSERT_EQ(hit.has_value(), c.found) << c.what;
    if (!hit) return;
    // The distance is measured in three dimensions from the point asked for, so height counts: a
    // point 1.5 m above the ground is out of reach with 1 m allowed and within reach with 2 m.
    EXPECT_LE((*hit - c.point).Length(), c.maxDistance) << c.what;
    EXPECT_LT((*hit - c.expected).Length(), kTolerance)
        << c.what << ": got " << hit->x << " " << hit->y << " " << hit->z;
}

// Area n is bit n of the mask, so area 1 is the value 2. Geometry takes the plain area number
// instead, as in Ground() below.
constexpr int kArea0 = 1 << 0, kArea1 = 1 << 1;
// The misses come in pairs with hits, so a row shows which input decides: the pad is found with
// area 1 and missed with area 0. At the ground's edge, the point at x 19.8 with 1 m allowed can
// give a hit no further in than x 18.8, which fits the expected 19 and its tolerance.
INSTANTIATE_TEST_SUITE_P(
    NavMesh, Samples,
    ::testing::Values(
        // what, point, max distance, areas, found, expected
        SampleCase{"half a metre above the ground",
                   {3, 0.5f, 5},
                   1,
                   NavMeshData::AllAreas,
                   true,
                   {3, 0, 5}},
        SampleCase{"1.5 m above the ground: beyond 1 m",
                   {3, 1.5f, 5},
                   1,
                   NavMeshData::AllAreas,
                   false,
                   {}},
        SampleCase{"1.5 m above the ground with 2 m allowed",
                   {3, 1.5f, 5},
                   2,
                   NavMeshData::AllAreas,
                   true,
                   {3, 0, 5}},
        SampleCase{
            "beside the ground's edge", {19.8f, 0, 5}, 1, NavMeshData::AllAreas, true, {19, 0, 5}},
        SampleCase{
            "2 m beyond the ground's edge", {21.5f, 0, 5}, 1, NavMeshData::AllAreas, false, {}},
        SampleCase{"against the wall: the free ground beside it",
                   {0, 0.2f, 0.6f},
                   1,
                   NavMeshData::AllAreas,
                   true,
                   {0, 0, 1}},
        SampleCase{"on the wall's top: too narrow to stand on",
                   {0, 3.2f, 0},
                   1,
                   NavMeshData::AllAreas,
                   false,
                   {}},
        SampleCase{
            "the pad, every area", {27, 0.3f, 0}, 1, NavMeshData::AllAreas, true, {27, 0, 0}},
        SampleCase{"the pad, area 1 only", {27, 0.3f, 0}, 1, kArea1, true, {27, 0, 0}},
        SampleCase{"the pad, area 0 only: nothing", {27, 0.3f, 0}, 1, kArea0, false, {}},
        SampleCase{"the ground, area 1 only: nothing", {3, 0.3f, 5}, 1, kArea1, false, {}},
        SampleCase{"no areas", {3, 0.3f, 5}, 1, 0, false, {}},
        SampleCase{"a negative distance", {3, 0.1f, 5}, -1, NavMeshData::AllAreas, false, {}},
        SampleCase{
            "a point that is not a number", {kNaN, 0, 5}, 1, NavMeshData::AllAreas, false, {}}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

struct BadBuild {
    const char* what;
    hr::NavMeshGeometry geometry;
    hr::NavMeshBuildSettings settings;
    const char* reason;  // part of the returned reason
};

class BadBuilds : public ::testing::TestWithParam<BadBuild> {};

// A failed build leaves an empty mesh that finds nothing; the same mesh builds again later.
TEST_P(BadBuilds, LeaveAnEmptyMeshThatCanBeBuiltAgain) {
    const BadBuild& c = GetParam();
    NavMeshData mesh;
    // The mesh is filled first, so the checks after the failed build prove that the old contents
    // were dropped, not merely that nothing was added.
    ASSERT_EQ(mesh.Build(hrtest::NavYard()), "");
    const int before = mesh.generation();
    const std::string reason = mesh.Build(c.geometry, c.settings);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    EXPECT_FALSE(mesh.IsBuilt()) << c.what;
    // The generation has to change on a failed build as well, because the polygons of the earlier
    // mesh are gone.
    EXPECT_NE(mesh.generation(), before) << c.what;
    EXPECT_FALSE(mesh.SamplePosition({3, 0.1f, 5}, 1)) << c.what;
    // The failure must not stick: the same object takes good geometry again and finds the point it
    // missed just before.
    EXPECT_EQ(mesh.Build(hrtest::NavYard()), "") << c.what;
    EXPECT_TRUE(mesh.SamplePosition({3, 0.1f, 5}, 1)) << c.what;
}

// One mesh from a corner list and indices taken three at a time per triangle. Nothing is checked
// here, so broken input reaches Build, which has to refuse it.
hr::NavMeshGeometry Ground(std::vector<Vec3> corners, std::vector<int> indices, int area = 0) {
    hr::NavMeshGeometry g;
    g.meshes.push_back({std::move(corners), std::move(indices), area});
    return g;
}
// A flat square of 10 m by 10 m at height 0. Rows that use it unchanged have sound geometry, so
// their failure comes from the one index, area or setting they alter.
const std::vector<Vec3> kQuad{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
// Both triangles are wound so that the cross product of their edges, taken in index order, points
// up (+y). Reversing the order would turn the ground face down.
const std::vector<int> kQuadIndices{0, 2, 1, 0, 3, 2};

// `into` with a block from `min` to `max` that is not walked on (its corners, as a collider
// hands them over).
hr::NavMeshGeometry Obstacle(hr::NavMeshGeometry into, Vec3 min, Vec3 max) {
    hr::NavMeshGeometry::Triangles block;
    // The bits of i pick each coordinate: bit 0 for x, bit 1 for y, bit 2 for z. For example, i =
    // 5 is binary 101 and gives max.x, min.y, max.z.
    for (int i = 0; i < 8; ++i)
        block.vertices.push_back(
            {(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z});
    block.indices = {0, 1, 3, 0, 3, 2};  // one face is enough: the corners make the block
    block.walkable = false;
    // The block is added after whatever `into` already holds; passing {} gives a geometry with
    // nothing but the obstacle.
    into.meshes.push_back(block);
    return into;
}

// The corners are passed on unsorted and unchecked, which lets a row hand Build a minimum x of 3
// with a maximum of 1.
hr::NavMeshBuildSettings Within(Vec3 min, Vec3 max) {
    hr::NavMeshBuildSettings s;
    s.within = hr::NavMeshBuildSettings::Area{min, max};
    return s;
}

// The other settings keep their defaults, so the cell size alone explains a refusal.
hr::NavMeshBuildSettings CellSize(float cs) {
    hr::NavMeshBuildSettings s;
    s.cellSize = cs;
    return s;
}

// Each row breaks one thing and names words its reason must contain. The wall stands upright in
// the plane z = 0, so it has no surface facing up; index 4 is one past the last of four vertices;
// corners at 5e4 m either way span 100 km. An obstacle alone gives the same "no geometry" as empty
// input, since it offers nothing to walk on.
INSTANTIATE_TEST_SUITE_P(
    NavMesh, BadBuilds,
    ::testing::Values(
        BadBuild{"nothing to build from", {}, {}, "no geometry"},
        BadBuild{"only a wall",
                 Ground({{0, 0, 0}, {5, 0, 0}, {5, 3, 0}, {0, 3, 0}}, kQuadIndices),
                 {},
                 "no surface is walkable"},
        BadBuild{"ground too small for the agent",
                 Ground({{0, 0, 0}, {0.6f, 0, 0}, {0.6f, 0, 0.6f}, {0, 0, 0.6f}}, kQuadIndices),
                 {},
                 "no surface is walkable"},
        BadBuild{
            "an index past the vertices", Ground(kQuad, {0, 2, 4}), {}, "outside its 4 vertices"},
        BadBuild{"a broken triangle", Ground(kQuad, {0, 2}), {}, "not a multiple of 3"},
        BadBuild{"a vertex that is not a number",
                 Ground({{0, 0, 0}, {kNaN, 0, 0}, {1, 0, 1}}, {0, 2, 1}),
                 {},
                 "not a finite number"},
        BadBuild{"an area above 15", Ground(kQuad, kQuadIndices, 16), {}, "not 0..15"},
        BadBuild{"a box with no size",
                 [] {
                     hr::NavMeshGeometry g;
                     // The height is 0. The complaint is expected from Build, not from this call.
                     g.AddBox({0, 0, 0}, {4, 0, 4});
                     return g;
                 }(),
                 {},
                 "zero or negative size"},
        BadBuild{"ground 100 km across",
                 Ground({{-5e4f, 0, -5e4f}, {5e4f, 0, -5e4f}, {5e4f, 0, 5e4f}, {-5e4f, 0, 5e4f}},
                        kQuadIndices),
                 {},
                 "too much for cells"},
        BadBuild{"a cell size of 0", Ground(kQuad, kQuadIndices), CellSize(0), "cell size"},
        BadBuild{"an area to build that is no rectangle", Ground(kQuad, kQuadIndices),
                 Within({3, 0, 3}, {1, 0, 5}), "not a finite, non-empty rectangle"},
        BadBuild{"an area to build beside the geometry", Ground(kQuad, kQuadIndices),
                 Within({10, 0, 10}, {20, 0, 20}), "lies outside the geometry"},
        BadBuild{"only an obstacle", Obstacle({}, {-2, 0, -2}, {2, 3, 2}), {}, "no geometry"}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

// The yard with a block standing on its ground (not walkable: x and z 5..11, 4 m high), and
// the yard built only within x, z -20..0: nothing is walkable inside the block (the agent's
// radius kept clear of it) or outside the area built; the rest of the ground is.
TEST(NavMeshLimits, ObstaclesAndTheBuildAreaLeaveOutWhereNobodyWalks) {
    // The block spans 5 to 11, so x 5.3 lies 0.3 m inside its side and x 4 lies 1 m outside. The
    // point at 8, 8 is asked for with and without the block, which shows that the block is what
    // removes it. An empty `within` builds the whole yard.
    const struct {
        const char* what;
        bool withBlock;
        std::optional<hr::NavMeshBuildSettings::Area> within;
        Vec3 point;
        bool found;
    } rows[] = {
        {"inside the block", true, {}, {8, 0.1f, 8}, false},
        {"a step inside its side", true, {}, {5.3f, 0.1f, 8}, false},
        {"a metre beside it", true, {}, {4, 0.1f, 8}, true},
        {"the same yard without it", false, {}, {8, 0.1f, 8}, true},
        {"outside the area built",
         false,
         hr::NavMeshBuildSettings::Area{{-20, 0, -20}, {0, 0, 0}},
         {8, 0.1f, 8},
         false},
        {"inside it",
         false,
         hr::NavMeshBuildSettings::Area{{-20, 0, -20}, {0, 0, 0}},
         {-8, 0.1f, -8},
         true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh yard for each row, so a block added in one does not carry over to the next.
        hr::NavMeshGeometry yard = hrtest::NavYard();
        // Obstacle returns a whole geometry, and its single mesh is taken out and added to the
        // yard's own.
        if (r.withBlock) yard.meshes.push_back(Obstacle({}, {5, 0, 5}, {11, 4, 11}).meshes[0]);
        hr::NavMeshBuildSettings settings;
        settings.within = r.within;
        NavMeshData mesh;
        // The build must succeed in every row; otherwise an empty mesh would pass for a place
        // rightly left out.
        ASSERT_EQ(mesh.Build(yard, settings), "");
        // The short reach of 0.3 m keeps a point inside the block from finding the free ground
        // beside it. From x 5.3 it cannot get past the side at x 5.
        EXPECT_EQ(mesh.SamplePosition(r.point, 0.3f).has_value(), r.found);
    }
}

}  // namespace
