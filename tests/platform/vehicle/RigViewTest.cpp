// How the player sees the rig: the backing path's prediction, the hitch gauge, where each
// camera view aims (never through the trailer, at what the rig backs into), the follow camera
// cycling its views and turning round in reverse, and the dashboard's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "VehicleFixture.h"
#include "platform/vehicle/Dashboard.h"
#include "platform/vehicle/RigView.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleControls.h"
#include "support/TestRuntime.h"

namespace {

using hr::Vec3;
using hrtest::VehicleTest;

hr::RigState Rig(float hitchDegrees, bool reversing = true) {
    hr::RigState rig;
    rig.reversing = reversing;
    rig.trailer = true;
    rig.trailerHeading = -hitchDegrees;
    // The trailer's middle 5 m behind its kingpin, which sits on the hitch 2 m behind the
    // truck's middle.
    const float a = rig.trailerHeading * hr::kDegToRad;
    rig.trailerPosition = Vec3{0, 0, -2.0f} - Vec3{std::sin(a), 0, std::cos(a)} * 5.0f;
    return rig;
}

// Backing with the wheel turned right takes the trailer to the driver's left, and the other
// way round; straight wheels back it straight. Each path starts where the axle is now.
TEST(BackingPath, TheTrailerGoesAgainstTheWheelAndStartsWhereItIs) {
    const hr::RigGeometry g;
    const struct {
        float steer;
        int side;  // where the trailer's axle ends up: -1 left (-x), 0 straight, 1 right
    } cases[] = {{0, 0}, {10, -1}, {-10, 1}, {25, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("steer " + std::to_string(c.steer));
        const hr::BackingPath p = hr::PredictBacking(Rig(0), g, c.steer, 8, 0.5f, 75);
        ASSERT_GE(p.trailerAxle.size(), 2u);
        EXPECT_EQ(p.trailerAxle.size(), p.hitch.size());
        EXPECT_NEAR(p.trailerAxle.front().z, g.axlesAhead + g.hitchAhead - g.kingpinToAxle, 1e-3f);
        EXPECT_NEAR(p.trailerAxle.front().x, 0, 1e-3f);
        const Vec3 end = p.trailerAxle.back();
        EXPECT_LT(end.z, p.trailerAxle.front().z - 5);  // it went backwards
        if (c.side == 0)
            EXPECT_NEAR(end.x, 0, 1e-3f);
        else
            EXPECT_GT(end.x * static_cast<float>(c.side), 0.2f);
        EXPECT_FALSE(p.folds);
    }
    // Left and right are mirror images.
    const hr::BackingPath right = hr::PredictBacking(Rig(0), g, 15, 10, 1, 75);
    const hr::BackingPath left = hr::PredictBacking(Rig(0), g, -15, 10, 1, 75);
    ASSERT_EQ(right.trailerAxle.size(), left.trailerAxle.size());
    for (size_t i = 0; i < right.trailerAxle.size(); ++i) {
        EXPECT_NEAR(right.trailerAxle[i].x, -left.trailerAxle[i].x, 1e-3f);
        EXPECT_NEAR(right.trailerAxle[i].z, left.trailerAxle[i].z, 1e-3f);
    }
}

// Backed far at full lock the trailer folds: the path stops there and says so. Without a
// trailer only the hitch's path is given.
TEST(BackingPath, StopsWhereTheTrailerWouldFoldAndGivesTheHitchAlone) {
    const hr::BackingPath folding = hr::PredictBacking(Rig(0), {}, 35, 60, 0.5f, 75);
    EXPECT_TRUE(folding.folds);
    EXPECT_LT(folding.hitch.size(), 60u / 0.5f);
    hr::RigState solo;
    solo.trailer = false;
    const hr::BackingPath hitch = hr::PredictBacking(solo, {}, 20, 6, 0.5f, 75);
    EXPECT_TRUE(hitch.trailerAxle.empty());
    EXPECT_EQ(hitch.hitch.size(), 13u);
    EXPECT_LT(hitch.hitch.back().z, -6);
    EXPECT_FALSE(hitch.folds);
    EXPECT_TRUE(hr::PredictBacking(solo, {}, 20, 6, 0, 75).hitch.empty());
}

TEST(HitchGauge, TurnsRedWellBeforeTheFold) {
    const struct {
        float truck, trailer;
        bool red;
    } cases[] = {{0, 0, false}, {0, 30, false}, {0, -50, true}, {170, -160, false}, {90, 20, true}};
    for (const auto& c : cases) {
        const float angle = hr::HitchAngleDegrees(c.truck, c.trailer);
        EXPECT_LE(std::fabs(angle), 180);
        EXPECT_EQ(hr::HitchWarning(angle, 75), c.red) << c.truck << " " << c.trailer;
    }
    EXPECT_GT(hr::HitchAngleDegrees(0, -30), 0);  // the back end swung to the truck's right
}

// Whether the segment a..b passes through the trailer's body (2.5 × 2.5 × 12 m, its floor
// 1.8 m up), or starts inside it.
bool ThroughTrailer(const hr::RigState& rig, Vec3 a, Vec3 b) {
    const float h = -rig.trailerHeading * hr::kDegToRad;
    auto local = [&](Vec3 p) {
        const Vec3 d = p - rig.trailerPosition;
        return Vec3{d.x * std::cos(h) + d.z * std::sin(h), d.y - 3.05f,
                    -d.x * std::sin(h) + d.z * std::cos(h)};
    };
    const Vec3 p = local(a), q = local(b), half{1.25f, 1.25f, 6.0f};
    float from = 0, to = 1;
    const float pa[3] = {p.x, p.y, p.z}, qa[3] = {q.x, q.y, q.z}, ha[3] = {half.x, half.y, half.z};
    for (int i = 0; i < 3; ++i) {
        const float d = qa[i] - pa[i];
        if (std::fabs(d) < 1e-6f) {
            if (std::fabs(pa[i]) > ha[i]) return false;
            continue;
        }
        float t0 = (-ha[i] - pa[i]) / d, t1 = (ha[i] - pa[i]) / d;
        if (t0 > t1) std::swap(t0, t1);
        from = std::max(from, t0);
        to = std::min(to, t1);
        if (from > to) return false;
    }
    return true;
}

// Every view, forward and backing, with the trailer straight or swung either way: the camera
// stands over the trailer and, but from the top, sees past it; backing, it looks at what the
// rig backs into.
TEST(CameraAim, SeesPastTheTrailerAndAtWhatTheRigBacksInto) {
    for (const hr::CameraView view :
         {hr::CameraView::Follow, hr::CameraView::High, hr::CameraView::Top})
        for (const bool reversing : {false, true})
            for (const float hitch : {0.0f, 35.0f, -35.0f, 60.0f}) {
                const std::string name = hr::CameraViewName(view, reversing);
                SCOPED_TRACE(name + " hitch " + std::to_string(hitch));
                const hr::RigState rig = Rig(hitch, reversing);
                const hr::CameraAim aim = hr::AimCamera(view, rig, 25, 7, 1.5f);
                const Vec3 eye = aim.Eye();
                EXPECT_GT(eye.y, rig.trailerHeight);
                if (view == hr::CameraView::Top) {
                    EXPECT_LT((aim.focus - eye).Normalized().y, -0.95f);  // looking down on it
                    continue;
                }
                EXPECT_FALSE(ThroughTrailer(rig, eye, aim.focus));
                if (reversing && view != hr::CameraView::Top) {
                    EXPECT_EQ(name, "reverse");
                    // Beyond the trailer's back end, along its own line.
                    const float a = rig.trailerHeading * hr::kDegToRad;
                    const Vec3 back = rig.trailerPosition - Vec3{std::sin(a), 0, std::cos(a)} * 6;
                    EXPECT_LT(hr::Dot(aim.focus - back, {std::sin(a), 0, std::cos(a)}), 0);
                }
            }
    // Backing to couple, the camera looks past the hitch behind the truck.
    hr::RigState solo;
    solo.reversing = true;
    solo.trailer = false;
    const hr::CameraAim coupling = hr::AimCamera(hr::CameraView::Follow, solo, 12, 4.5f, 1.5f);
    EXPECT_LT(coupling.focus.z, -2.0f);
    EXPECT_GT(coupling.Eye().z, 0);
}

TEST(Dashboard, SaysTheSpeedAndTheGear) {
    hrtest::TestRuntime t;  // the texts come from its catalogue
    EXPECT_EQ(hr::SpeedText(0), "0 km/h");
    EXPECT_EQ(hr::SpeedText(-8.6f), "9 km/h");
    EXPECT_EQ(hr::SpeedText(47.4f), "47 km/h");
    EXPECT_EQ(hr::SpeedText(NAN), "0 km/h");
    EXPECT_EQ(hr::GearLetter(3, true), "D");
    EXPECT_EQ(hr::GearLetter(-1, true), "R");
    EXPECT_EQ(hr::GearLetter(0, true), "N");
    EXPECT_EQ(hr::GearLetter(2, false), "N");
}

// The camera key cycles follow, high and top; held brake puts the truck in reverse and the
// follow view turns round over its nose, and comes back once it drives on.
TEST_F(VehicleTest, FollowCameraCyclesItsViewsAndTurnsRoundInReverse) {
    SetUpTruck();
    hr::GameObject& camObject = rt().CreateObject("Camera");
    auto& cam = camObject.AddComponent<hr::VehicleCamera>();
    cam.target = truck.root;
    Simulate(0.5);
    EXPECT_EQ(cam.viewName(), "follow");
    const float followHeight = camObject.transform.position().y;
    hr::NextCameraView(rt());
    Simulate(2);
    EXPECT_EQ(cam.viewName(), "high");
    EXPECT_GT(camObject.transform.position().y, followHeight + 5);
    hr::NextCameraView(rt());
    Simulate(2);
    EXPECT_EQ(cam.viewName(), "top");
    EXPECT_LT(camObject.transform.forward().y, -0.95f);  // looking down
    hr::NextCameraView(rt());
    EXPECT_EQ(cam.viewName(), "follow");
    hr::VehicleInput::Get().player.brake = 1;
    Simulate(3);
    ASSERT_LT(truck.controller->gear(), 0);
    EXPECT_EQ(cam.viewName(), "reverse");
    const Vec3 local = truck.root->transform.InverseTransformPoint(camObject.transform.position());
    EXPECT_GT(local.z, 0);  // over the nose, looking back
    EXPECT_LT(camObject.transform.forward().z, 0);
    hr::VehicleInput::Get().player = {};
    hr::VehicleInput::Get().player.throttle = 1;
    Simulate(3);
    EXPECT_EQ(cam.viewName(), "follow");
    EXPECT_LT(truck.root->transform.InverseTransformPoint(camObject.transform.position()).z, 0);
}

}  // namespace
