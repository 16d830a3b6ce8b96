// World poses from the parent chain, re-parenting, and the rotation helpers they rest on.
#include <gtest/gtest.h>

#include "platform/core/Math.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

namespace {

using hr::Quat;
using hr::Vec3;

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct TurnCase {
    const char* name;
    Quat q;
    Vec3 in, out;
    friend void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }
};

class Turns : public ::testing::TestWithParam<TurnCase> {};

TEST_P(Turns, RotateVectors) {
    ExpectNear(GetParam().q * GetParam().in, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Rotations, Turns,
    ::testing::Values(
        // a right turn of 90° takes forward (+Z) to right (+X)
        TurnCase{"YawRight", Quat::Euler(0, 90, 0), {0, 0, 1}, {1, 0, 0}},
        // pitching 90° about +X tips forward down
        TurnCase{"PitchDown", Quat::Euler(90, 0, 0), {0, 0, 1}, {0, -1, 0}},
        // rolling 90° about +Z takes right to up
        TurnCase{"Roll", Quat::Euler(0, 0, 90), {1, 0, 0}, {0, 1, 0}},
        // Euler order: roll first, then pitch, then yaw
        TurnCase{"RollThenYaw", Quat::Euler(0, 90, 90), {1, 0, 0}, {0, 1, 0}},
        TurnCase{"PitchThenYaw", Quat::Euler(90, 90, 0), {0, 0, 1}, {0, -1, 0}},
        // the product applies the right factor first
        TurnCase{"Product", Quat::Euler(0, 90, 0) * Quat::Euler(90, 0, 0), {0, 1, 0}, {1, 0, 0}},
        // the inverse undoes
        TurnCase{"Inverse",
                 Quat::Euler(30, 40, 50).Inverse() * Quat::Euler(30, 40, 50),
                 {1, 2, 3},
                 {1, 2, 3}},
        // looking along +X with +Y up is a right turn of 90°
        TurnCase{"LookRight", Quat::LookRotation({5, 0, 0}), {0, 0, 1}, {1, 0, 0}},
        TurnCase{
            "LookUpKeepsRight", Quat::LookRotation({0, 1, 0}, {0, 0, -1}), {0, 0, 1}, {0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Euler, AnglesComeBackFromTheirRotation) {
    for (Vec3 e : {Vec3{10, 20, 30}, Vec3{350, 0, 0}, Vec3{0, 270, 0}, Vec3{45, 135, 300},
                   Vec3{89, 10, 0}}) {
        const Vec3 back = Quat::Euler(e).EulerAngles();
        EXPECT_LT(hr::Angle(Quat::Euler(back), Quat::Euler(e)), 0.05f);
        ExpectNear(back, e, 0.05f);
    }
    // Straight down: the roll folds into the yaw, the rotation is the same.
    EXPECT_LT(
        hr::Angle(Quat::Euler(Quat::Euler(90, 30, 20).EulerAngles()), Quat::Euler(90, 30, 20)),
        0.1f);
}

TEST(Euler, SlerpGoesAlongTheShortArc) {
    const Quat a = Quat::Euler(0, 10, 0), b = Quat::Euler(0, 350, 0);
    EXPECT_NEAR(hr::Angle(hr::Slerp(a, b, 0.5f), Quat::Identity()), 0, 0.01f);
}

class TransformTest : public ::testing::Test {
  protected:
    hrtest::TestRuntime t;
    hr::GameObject& Make(const std::string& name, Vec3 p, Quat q = {}) {
        hr::GameObject& o = t.rt().CreateObject(name);
        o.transform.SetLocalPositionAndRotation(p, q);
        return o;
    }
};

TEST_F(TransformTest, WorldPoseFollowsTheParentChainAndItsChanges) {
    hr::GameObject& truck = Make("Truck", {10, 0, 0}, Quat::Euler(0, 90, 0));
    hr::GameObject& cab = truck.CreateChild("Cab");
    cab.transform.SetLocalPosition({0, 2, 3});  // 3 m ahead of the truck's origin
    hr::GameObject& mirror = cab.CreateChild("Mirror");
    mirror.transform.SetLocalPosition({1, 0, 0});
    ExpectNear(cab.transform.position(), {13, 2, 0});
    ExpectNear(mirror.transform.position(), {13, 2, -1});
    ExpectNear(mirror.transform.forward(), {1, 0, 0});
    // Moving the root moves the cached poses below it.
    truck.transform.SetRotation(Quat::Identity());
    ExpectNear(mirror.transform.position(), {11, 2, 3});
    ExpectNear(truck.transform.InverseTransformPoint(mirror.transform.position()), {1, 2, 3});
    // Setting a child's world pose works through its parent.
    mirror.transform.SetPosition({0, 0, 0});
    ExpectNear(mirror.transform.localPosition(), {-10, -2, -3});
    ExpectNear(mirror.transform.position(), {0, 0, 0});
}

TEST_F(TransformTest, ScaleReachesChildrenAndPoints) {
    hr::GameObject& big = Make("Big", {0, 0, 0});
    big.transform.SetLocalScale({2, 2, 2});
    hr::GameObject& child = big.CreateChild("Child");
    child.transform.SetLocalPosition({1, 0, 0});
    ExpectNear(child.transform.position(), {2, 0, 0});
    ExpectNear(child.transform.lossyScale(), {2, 2, 2});
    ExpectNear(big.transform.TransformPoint({0, 1, 0}), {0, 2, 0});
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
    hr::GameObject& truck = Make("Truck", {5, 0, 5}, Quat::Euler(0, 45, 0));
    hr::GameObject& trailer = Make("Trailer", {0, 1, -8}, Quat::Euler(0, 30, 0));
    const std::uint64_t before = trailer.transform.changeCount();
    trailer.SetParent(&truck);
    ExpectNear(trailer.transform.position(), {0, 1, -8});
    EXPECT_LT(hr::Angle(trailer.transform.rotation(), Quat::Euler(0, 30, 0)), 0.01f);
    EXPECT_NE(trailer.transform.changeCount(), before);
    // Now it moves with the truck.
    truck.transform.SetPosition({6, 0, 5});
    ExpectNear(trailer.transform.position(), {1, 1, -8});
    // Keeping the local values instead.
    trailer.SetParent(nullptr, false);
    ExpectNear(trailer.transform.position(), trailer.transform.localPosition());
}

TEST_F(TransformTest, RotateAndTranslateInOwnOrWorldAxes) {
    hr::GameObject& o = Make("O", {0, 0, 0}, Quat::Euler(0, 90, 0));
    o.transform.Translate({0, 0, 2});  // forwards, which faces +X
    ExpectNear(o.transform.position(), {2, 0, 0});
    o.transform.Translate({0, 0, 2}, hr::Space::World);
    ExpectNear(o.transform.position(), {2, 0, 2});
    o.transform.Rotate({0, 0, 90});  // roll about its own forward (+X in the world)
    ExpectNear(o.transform.up(), {0, 0, 1});
}

}  // namespace
