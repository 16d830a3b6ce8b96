// Ray and sphere casts against a small yard: what they hit, how far, with which normal.
#include <cmath>

#include "PhysicsFixture.h"
#include "platform/physics/Physics.h"

namespace {

using hr::Vec3;
using hrtest::PhysicsTest;

// Ground with its top at y = 0; a wall 1 m thick across x = 10 (faces at 9.5 and 10.5); the
// same wall turned 45° about Y at z = 40; a crate body at (0, 0.5, 20); a trigger zone at
// (0, 1, -20); a ramp of two triangles rising from z = 60 to z = 70; a height field of
// 4 × 4 samples from (20, 0, 20) whose every height is 2.
class Queries : public PhysicsTest {
  protected:
    void SetUp() override {
        Ground();
        Wall("Wall", {10, 2, 0}, {});
        Wall("TurnedWall", {10, 2, 40}, hr::Quat::Euler(0, 45, 0));
        Box("Crate", {0, 0.5f, 20});
        TriggerBox("Zone", {0, 1, -20}, {4, 2, 4});
        hr::GameObject& ramp = rt().CreateObject("Ramp");
        ramp.AddComponent<hr::MeshCollider>().SetMesh(
            {{-5, 0, 60}, {5, 0, 60}, {5, 5, 70}, {-5, 5, 70}}, {0, 2, 1, 0, 3, 2});
        hr::GameObject& field = rt().CreateObject("Field");
        field.transform.SetPosition({20, 0, 20});
        field.AddComponent<hr::HeightFieldCollider>().SetHeights(4, 4, 2,
                                                                 std::vector<float>(16, 2.0f));
        t.RunFrames(2);
    }
    void Wall(const std::string& name, Vec3 at, hr::Quat rotation) {
        hr::GameObject& o = rt().CreateObject(name);
        o.transform.SetPositionAndRotation(at, rotation);
        o.AddComponent<hr::BoxCollider>().SetSize({1, 4, 10});
    }
};

struct RayCase {
    const char* name;
    Vec3 origin, direction;
    float maxDistance;
    bool hitTriggers;
    const char* hits;  // the object hit, or null for nothing
    float distance;
    Vec3 normal;
    friend void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }
};

class Rays : public Queries, public ::testing::WithParamInterface<RayCase> {};

TEST_P(Rays, HitTheNearestSolidAtItsSurface) {
    const RayCase& c = GetParam();
    hr::RaycastHit hit;
    const bool found =
        hr::Physics::Raycast(c.origin, c.direction, c.maxDistance, &hit, c.hitTriggers);
    ASSERT_EQ(found, c.hits != nullptr);
    if (!found) return;
    EXPECT_EQ(hit.collider->gameObject().name(), c.hits);
    EXPECT_NEAR(hit.distance, c.distance, 0.01f);
    EXPECT_LT(hr::Distance(hit.point, c.origin + c.direction.Normalized() * c.distance), 0.01f);
    EXPECT_LT(hr::Distance(hit.normal, c.normal), 0.01f)
        << hit.normal.x << " " << hit.normal.y << " " << hit.normal.z;
    EXPECT_EQ(hit.rigidbody, hit.collider->attachedRigidbody());
}

const float kHalf = std::sqrt(0.5f);
INSTANTIATE_TEST_SUITE_P(
    Yard, Rays,
    ::testing::Values(
        RayCase{"DownOntoTheGround", {3, 2, 3}, {0, -1, 0}, 5, false, "Ground", 2, {0, 1, 0}},
        RayCase{"TooShortForTheGround", {3, 2, 3}, {0, -1, 0}, 1.9f, false, nullptr, 0, {}},
        RayCase{"SlantedOntoTheGround", {0, 3, 0}, {0, -3, 4}, 10, false, "Ground", 5, {0, 1, 0}},
        RayCase{"AcrossIntoTheWall", {0, 1, 0}, {1, 0, 0}, 20, false, "Wall", 9.5f, {-1, 0, 0}},
        RayCase{"FromBehindTheWall", {20, 1, 0}, {-1, 0, 0}, 20, false, "Wall", 9.5f, {1, 0, 0}},
        RayCase{"IntoTheTurnedWall",
                {10 - 5 * kHalf, 1, 40 + 5 * kHalf},
                {kHalf, 0, -kHalf},
                20,
                false,
                "TurnedWall",
                4.5f,
                {-kHalf, 0, kHalf}},
        RayCase{"DownOntoTheCrateBody", {0, 5, 20}, {0, -1, 0}, 10, false, "Crate", 4, {0, 1, 0}},
        RayCase{"ThroughTheZone", {0, 5, -20}, {0, -1, 0}, 10, false, "Ground", 5, {0, 1, 0}},
        RayCase{"IntoTheZoneWhenAsked", {0, 5, -20}, {0, -1, 0}, 10, true, "Zone", 3, {0, 1, 0}},
        RayCase{"DownOntoTheRamp",
                {0, 10, 65},
                {0, -1, 0},
                20,
                false,
                "Ramp",
                7.5f,
                {0, 2 / std::sqrt(5.0f), -1 / std::sqrt(5.0f)}},
        RayCase{
            "DownOntoTheHeightField", {23, 5, 23}, {0, -1, 0}, 10, false, "Field", 3, {0, 1, 0}},
        RayCase{"UpIntoTheSky", {0, 1, 0}, {0, 1, 0}, 100, false, nullptr, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Queries, ARayFromInsideABoxFindsWhatLiesBeyond) {
    // Starting inside the wall, the wall itself is not in the way.
    hr::RaycastHit hit;
    ASSERT_TRUE(hr::Physics::Raycast({10, 1, 0}, {0, -1, 0}, 5, &hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
    EXPECT_NEAR(hit.distance, 1, 0.01f);
}

TEST_F(Queries, RaysThatMeanNothingFindNothing) {
    for (const auto& [origin, direction, distance] :
         {std::tuple{Vec3{0, NAN, 0}, Vec3{0, -1, 0}, 5.0f},
          std::tuple{Vec3{0, 2, 0}, Vec3{0, 0, 0}, 5.0f},
          std::tuple{Vec3{0, 2, 0}, Vec3{0, -1, 0}, 0.0f},
          std::tuple{Vec3{0, 2, 0}, Vec3{0, -1, 0}, -1.0f}})
        EXPECT_FALSE(hr::Physics::Raycast(origin, direction, distance));
}

TEST_F(Queries, SphereCastStopsWhereTheSphereTouches) {
    hr::RaycastHit hit;
    ASSERT_TRUE(hr::Physics::SphereCast({0, 1, 0}, 0.5f, {1, 0, 0}, 20, &hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Wall");
    EXPECT_NEAR(hit.distance, 9, 0.02f);  // the sphere's centre stops half a metre short
    EXPECT_NEAR(hit.point.x, 9.5f, 0.02f);
    EXPECT_LT(hr::Distance(hit.normal, {-1, 0, 0}), 0.01f);
    // A sphere too wide for the gap under the crate's side meets the crate, a ray misses it.
    EXPECT_FALSE(hr::Physics::Raycast({-2, 0.5f, 20.8f}, {1, 0, 0}, 3));
    ASSERT_TRUE(hr::Physics::SphereCast({-2, 0.5f, 20.8f}, 0.4f, {1, 0, 0}, 3, &hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Crate");
}

}  // namespace
