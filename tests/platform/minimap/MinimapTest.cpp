// The minimap camera over its target, within its height limits.
#include <gtest/gtest.h>

#include <limits>

#include "platform/minimap/Minimap.h"
#include "support/TestRuntime.h"

namespace {

using hr::Vec3;

class Minimaps : public ::testing::Test {
  protected:
    Minimaps() {
        truck = &t.rt().CreateObject("Truck");
        // The truck stands off the origin on every axis, so a coordinate the camera fails to take
        // over shows up.
        truck->transform.SetLocalPosition({10, 2, -4});
        map = &t.rt().CreateObject("MinimapCamera").AddComponent<hr::Minimap>();
        map->maximumHeight = 60;
        map->minimumHeight = 7;
    }
    hrtest::TestRuntime t;
    hr::GameObject* truck = nullptr;
    hr::Minimap* map = nullptr;
};

TEST_F(Minimaps, FollowTheTargetWithinTheHeights) {
    t.RunFrames(1);
    EXPECT_EQ(map->cameraPosition(), Vec3{}) << "no target: the camera stays";
    map->target = truck;
    t.RunFrames(1);
    // x and z are the target's own; y is the target's 2 plus the height 60.
    EXPECT_EQ(map->cameraPosition(), (Vec3{10, 62, -4})) << "the farthest zoom at first";
    EXPECT_EQ(map->gameObject().transform.localPosition(), map->cameraPosition());

    struct Step {
        float zoom;
        float height;
    };
    // The steps build on each other: from 60, -100 stops at the minimum 7, +5 gives 12, +1000
    // stops at 60, and a zoom that is not a number leaves 60.
    for (const Step s : {Step{-100, 7}, Step{5, 12}, Step{1000, 60},
                         Step{std::numeric_limits<float>::quiet_NaN(), 60}}) {
        map->Zoom(s.zoom);
        EXPECT_EQ(map->height(), s.height) << "zoom by " << s.zoom;
    }
    // 60 - 50 leaves 10, which the new maximum then cuts to 9; with the truck at y 0 the camera
    // ends at y 9.
    map->Zoom(-50);
    map->maximumHeight = 9;  // limits that move below the zoom pull it in
    truck->transform.SetLocalPosition({-3, 0, 8});
    t.RunFrames(1);
    EXPECT_EQ(map->cameraPosition(), (Vec3{-3, 9, 8}));

    hr::Destroy(*truck);
    t.RunFrames(2);
    EXPECT_EQ(map->cameraPosition(), (Vec3{-3, 9, 8}))
        << "a removed target leaves the camera where it was";
}

TEST_F(Minimaps, HeightsThatAreNoRangeReportOnce) {
    map->target = truck;
    map->minimumHeight = 70;  // above the maximum
    // Three frames with the same bad heights must give one log line, not three.
    t.RunFrames(3);
    EXPECT_EQ(
        t.log().Count("Minimap on MinimapCamera: the heights 70.000000 to 60.000000 are no range"),
        1);
    EXPECT_EQ(map->cameraPosition(), Vec3{});
    // With a valid range again the camera follows at the next frame, without any reset.
    map->minimumHeight = 7;
    t.RunFrames(1);
    EXPECT_EQ(map->cameraPosition(), (Vec3{10, 62, -4}));
}

// A place on the map: +x to the right, +z up, 1 at the round edge (the view's radius, 0.6 of the
// height); a place beyond the edge sits on it along its bearing and says it is off the map.
TEST_F(Minimaps, PlacesLieOnTheMapOrOnItsRimAlongTheirBearing) {
    map->target = truck;
    t.RunFrames(1);
    ASSERT_FLOAT_EQ(map->viewRadius(), 36);  // 60 m up
    const struct {
        const char* what;
        Vec3 at;
        float x, y;
        bool onMap;
    } rows[] = {
        {"the truck itself", {10, 0, -4}, 0, 0, true},
        {"to its right", {28, 0, -4}, 0.5f, 0, true},
        {"ahead and to its left", {1, 0, 5}, -0.25f, 0.25f, true},
        {"on the rim", {10, 0, 32}, 0, 1, true},
        {"far ahead to the right", {370, 0, 356}, 0.70710678f, 0.70710678f, false},
        {"far behind", {10, 0, -400}, 0, -1, false},
    };
    for (const auto& r : rows) {
        const hr::MapPlace p = map->Place(r.at);
        EXPECT_NEAR(p.x, r.x, 1e-5f) << r.what;
        EXPECT_NEAR(p.y, r.y, 1e-5f) << r.what;
        EXPECT_EQ(p.onMap, r.onMap) << r.what;
    }
    map->Zoom(-100);  // closest: 7 m up, and still at least 8 m to the rim
    EXPECT_FLOAT_EQ(map->viewRadius(), 8);
}

}  // namespace
