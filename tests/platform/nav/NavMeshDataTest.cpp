// Navigation meshes on their own: nearest-point samples and builds that cannot succeed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NavYard.h"
#include "platform/nav/NavMeshData.h"

namespace {

using hr::NavMeshData;
using hr::Vec3;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct SampleCase {
    const char* what;
    Vec3 point;
    float maxDistance;
    // A bit mask with one bit per area number, not an area number itself; 0 matches nothing.
    int areas;
    bool found;
    Vec3 expected;  // when found, within kTolerance (the mesh lies up to one cell off the ground)
};
constexpr float kTolerance = 0.6f;

class Samples : public ::testing::TestWithParam<SampleCase> {
  protected:
    // Build returns an empty string on success and the reason otherwise. The yard is built once
    // for the whole suite, which works because the rows only sample it.
    static void SetUpTestSuite() { ASSERT_EQ(yard.Build(hrtest::NavYard()), ""); }
    // Static because googletest makes a new fixture object for each row; a plain member would need
    // a build per row.
    static NavMeshData yard;
};
NavMeshData Samples::yard;

TEST_P(Samples, NearestPointWithinTheDistance) {
    const SampleCase& c = GetParam();
    const auto hit = yard.SamplePosition(c.point, c.maxDistance, c.areas);
    // Found or not must match first; the rows that expect no hit then leave before the optional is
    // read.
    ASSERT_EQ(hit.has_value(), c.found) << c.what;
    if (!hit) return;
    // The distance is measured in all three axes, so height counts: a point 1.5 m above the ground
    // is missed with 1 m allowed and found with 2 m.
    EXPECT_LE((*hit - c.point).Length(), c.maxDistance) << c.what;
    // The tolerance also covers the margin at edges: the row at x = 19.8 expects 19, so a hit up
    // to about x = 19.6 still passes.
    EXPECT_LT((*hit - c.expected).Length(), kTolerance)
        << c.what << ": got " << hit->x << " " << hit->y << " " << hit->z;
}

// Bit n selects area n, so the pad, built with area 1, answers to 1 << 1 = 2 and not to 1 << 0 =
// 1.
constexpr int kArea0 = 1 << 0, kArea1 = 1 << 1;
// Rows are named by index because the descriptions hold spaces and punctuation, which googletest
// does not accept in test names.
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
    // The mesh starts out built, so the checks below show that a failed build clears the old mesh
    // and not merely that an unbuilt one is empty.
    ASSERT_EQ(mesh.Build(hrtest::NavYard()), "");
    const int before = mesh.generation();
    const std::string reason = mesh.Build(c.geometry, c.settings);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    EXPECT_FALSE(mesh.IsBuilt()) << c.what;
    // The generation moves on after a failure too, since the polygons of the earlier build are
    // gone.
    EXPECT_NE(mesh.generation(), before) << c.what;
    EXPECT_FALSE(mesh.SamplePosition({3, 0.1f, 5}, 1)) << c.what;
    EXPECT_EQ(mesh.Build(hrtest::NavYard()), "") << c.what;
    EXPECT_TRUE(mesh.SamplePosition({3, 0.1f, 5}, 1)) << c.what;
}

// Wraps one mesh as a geometry. Nothing is checked here, so rows can pass broken indices, corners
// or areas straight on to Build.
hr::NavMeshGeometry Ground(std::vector<Vec3> corners, std::vector<int> indices, int area = 0) {
    hr::NavMeshGeometry g;
    g.meshes.push_back({std::move(corners), std::move(indices), area});
    return g;
}
const std::vector<Vec3> kQuad{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
// The order of the indices makes both triangles face up: for 0, 2, 1 the cross product of (10, 0,
// 10) and (10, 0, 0) points along +y. The same indices serve the other four-cornered rows.
const std::vector<int> kQuadIndices{0, 2, 1, 0, 3, 2};

// Changes the cell size alone; the other settings keep their defaults.
hr::NavMeshBuildSettings CellSize(float cs) {
    hr::NavMeshBuildSettings s;
    s.cellSize = cs;
    return s;
}

// Several rows sit just past a limit: index 4 is the first outside 4 vertices, and area 16 the
// first above 15. Two indices leave a triangle unfinished.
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
                     // Both corners have y = 0, so the box has no height although it is 4 m wide
                     // and deep.
                     hr::NavMeshGeometry g;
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
        BadBuild{"a cell size of 0", Ground(kQuad, kQuadIndices), CellSize(0), "cell size"}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

}  // namespace
