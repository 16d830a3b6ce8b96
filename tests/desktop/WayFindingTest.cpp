// Way-finding in the window: the minimap marks the next point of the way as a dot and the far
// destination as an arrow on its rim, each on its side of the map; a rig driven off the way gets
// an arrow over it, drawn in the 3D view, pointing back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/GameDataManager.h"
#include "desktop/WindowFixture.h"
#include "gameplay/GameplayController.h"
#include "gameplay/RouteGuide.h"
#include "platform/core/Runtime.h"

namespace {

using hrtest::Family;
using hrtest::Shot;

class WayFinding : public hrtest::WindowFixture {
  protected:
    void SetUp() override {
        OpenWindow();
        EnterLevel(0, 1);  // the bay is 60 m to the right and 54 m ahead
        game.RunFrames(2);
    }
    // The colour family at a place of the round minimap: (x, y) from its middle, 1 at its rim,
    // y up; "mark green" for the destination's deep green, which the grass (yellower) is not.
    std::string OnMap(const Shot& shot, float x, float y) {
        const hr::UiRect r = Drawn("GameplayCanvas/HUD/Minimap");
        const float radius = std::min(r.width, r.height) / 2;
        const hrtest::Rgb c = shot.At(static_cast<int>(r.x + r.width / 2 + x * radius),
                                      static_cast<int>(r.y + r.height / 2 - y * radius));
        return c.g > 180 && c.r < 90 && c.b < 120 ? "mark green" : Family(c);
    }
    // The share of orange in the middle third of the screen's width, from its top to its middle.
    static double OrangeOverTheTruck(const Shot& shot) {
        int hits = 0, all = 0;
        for (int y = 0; y < shot.height() / 2; y += 4)
            for (int x = shot.width() / 3; x < 2 * shot.width() / 3; x += 4, ++all)
                hits += Family(shot.At(x, y)) == "orange" ? 1 : 0;
        return all ? static_cast<double>(hits) / all : 0;
    }
};

TEST_F(WayFinding, TheMinimapMarksTheTrailerAndTheFarBay) {
    const Shot shot = Screenshot("wayfinding-map");
    ASSERT_TRUE(shot.Loaded());
    // The bay lies beyond the map, up and to the right: a green arrow on the rim that way.
    const float bearing = std::atan2(60.0f, 53.8f);
    EXPECT_EQ(OnMap(shot, 0.92f * std::sin(bearing), 0.92f * std::cos(bearing)), "mark green");
    EXPECT_NE(OnMap(shot, -0.92f * std::sin(bearing), 0.92f * std::cos(bearing)), "mark green");
    // The trailer, 6 m behind the truck, is a yellow dot below the map's middle.
    const hr::Minimap& map = *game.rt().FindObjectOfType<hr::Minimap>();
    EXPECT_EQ(OnMap(shot, 0, -6.2f / map.viewRadius() * 0.92f), "yellow");
}

TEST_F(WayFinding, ARigOffTheWayGetsAnArrowOverIt) {
    const Shot before = Screenshot("wayfinding-on-the-way");
    // Away from the trailer it should back under: straight ahead, 10 m and more off the way.
    window.Key("Up", true);
    const RouteGuide& guide = *game.rt().FindObjectOfType<RouteGuide>();
    ASSERT_TRUE(game.RunUntil([&] { return guide.offRoute(); }, 10));
    window.Key("Up", false);
    game.RunSeconds(1);
    const Shot after = Screenshot("wayfinding-off-the-way");
    // Over the truck in the middle of the screen: nothing orange before, the arrow after.
    EXPECT_LT(OrangeOverTheTruck(before), 0.002);
    EXPECT_GT(OrangeOverTheTruck(after), 0.05);
}

}  // namespace
