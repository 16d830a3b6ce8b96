// What lies on the player's right is drawn on the screen's right: the PhysicsYard's trailer,
// which waits to the left of the road, is drawn left of the middle, and steering one way takes
// the truck's image that way across the world.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "desktop/WindowFixture.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"

namespace {

using hrtest::Shot;

class SidesTest : public hrtest::WindowFixture {
  protected:
    void OpenYard() {
        OpenWindow();
        game.rt().LoadScene("PhysicsYard");
        game.RunSeconds(1);
        truck = game.rt().FindObject("Truck");
        ASSERT_NE(truck, nullptr);
    }
    hr::GameObject* truck = nullptr;
};

TEST_F(SidesTest, TheTrailerToTheLeftOfTheRoadIsDrawnLeftOfTheMiddle) {
    OpenYard();
    hr::GameObject* trailer = game.rt().FindObject("Trailer");
    ASSERT_NE(trailer, nullptr);
    ASSERT_LT(trailer->transform.position().x, truck->transform.position().x - 10);
    const Shot with = Screenshot("yard");
    trailer->SetActive(false);
    const Shot without = Screenshot("yard-without-trailer");
    ASSERT_TRUE(with.Loaded() && without.Loaded());
    const hrtest::Pixels trailerPixels =
        hrtest::ChangedBetween(with, without, 0, 0, with.width(), with.height());
    EXPECT_GT(trailerPixels.count, 300);
    EXPECT_LT(trailerPixels.meanX, with.width() * 0.4);
}

// Held for a second on the move, a steering key takes the truck that way across the world: a
// block that stood straight ahead of it is then drawn on the other side of the truck.
struct Turn {
    const char* key;
    int side;  // -1 left, 1 right
};

class SteeringSide : public SidesTest, public ::testing::WithParamInterface<Turn> {
  protected:
    // Where the block and the truck (its red cab) are drawn, in columns.
    std::pair<double, double> BlockAndTruck(hr::GameObject& block, const std::string& name) {
        block.SetActive(true);
        const Shot with = Screenshot(name);
        block.SetActive(false);
        const Shot without = Screenshot(name + "-without-block");
        const hrtest::Pixels b =
            hrtest::ChangedBetween(with, without, 0, 0, with.width(), with.height());
        const hrtest::Pixels t = hrtest::PixelsOf(without, "red");
        EXPECT_GT(b.count, 200) << name;
        EXPECT_GT(t.count, 100) << name;
        width = with.width();
        return {b.meanX, t.meanX};
    }
    double width = 1;
};

TEST_P(SteeringSide, TakesTheTruckThatWayAcrossTheWorld) {
    OpenYard();
    hr::GameObject& block = game.rt().ActiveScene().CreateObject("Landmark");
    block.transform.SetPosition({0, 4, 90});
    block.AddComponent<hr::BoxCollider>().SetSize({8, 8, 8});
    window.Key("Up", true);
    game.RunSeconds(1.5);
    const auto [blockBefore, truckBefore] = BlockAndTruck(block, "straight");
    EXPECT_NEAR(blockBefore, truckBefore, width * 0.05);
    window.Key(GetParam().key, true);
    game.RunSeconds(1);
    const auto [blockAfter, truckAfter] = BlockAndTruck(block, "turning");
    window.Key(GetParam().key, false);
    window.Key("Up", false);
    EXPECT_GT((truckAfter - blockAfter) * GetParam().side, width * 0.08)
        << "block at " << blockAfter << ", truck at " << truckAfter;
}

INSTANTIATE_TEST_SUITE_P(Keys, SteeringSide, ::testing::Values(Turn{"Left", -1}, Turn{"Right", 1}),
                         [](const ::testing::TestParamInfo<Turn>& info) {
                             return std::string(info.param.key);
                         });

}  // namespace
