// The window draws what an object's Visual says, whatever the object is called and whatever
// else it carries: things with no gameplay component, no collider and names no builder uses
// are drawn as their models, where they stand.
#include <gtest/gtest.h>

#include <string>

#include "desktop/WindowFixture.h"
#include "platform/core/Runtime.h"
#include "platform/render/Visual.h"

namespace {

using hrtest::Shot;

class VisualsWindowTest : public hrtest::WindowFixture {};

TEST_F(VisualsWindowTest, ObjectsWithOnlyAVisualAreDrawnAsTheirModels) {
    OpenWindow();
    game.rt().LoadScene("PhysicsYard");
    game.RunSeconds(1);
    const hr::GameObject* truck = game.rt().FindObject("Truck");
    ASSERT_NE(truck, nullptr);
    const hr::Vec3 ahead = truck->transform.forward();
    const hr::Vec3 right = truck->transform.right();
    // Left of the way ahead a blue box, across it a wide gate standing half open, on the right
    // a walker.
    const struct {
        hr::VisualModel model;
        float along, across;  // metres ahead of the truck and right of its way
        unsigned colour;
        hr::Vec3 size;
    } things[] = {
        {hr::VisualModel::Box, 18, -14, 0x1C7ED6, {3, 3, 3}},
        {hr::VisualModel::Gate, 24, 0, 0xFFD43B, {14, 5, 6}},
        {hr::VisualModel::Walker, 14, 9, 0xF76707, {1, 1, 1}},
    };
    std::vector<hr::GameObject*> made;
    for (size_t i = 0; i < std::size(things); ++i) {
        std::string name = "Thing";
        name += std::to_string(i + 1);
        hr::GameObject& o = game.rt().ActiveScene().CreateObject(name);
        o.transform.SetPositionAndRotation(
            truck->transform.position() + ahead * things[i].along + right * things[i].across,
            truck->transform.rotation());
        hr::Visual& look = o.AddComponent<hr::Visual>();
        look.model = things[i].model;
        look.colour = hr::Color::FromRgb(things[i].colour);
        look.size = things[i].size;
        look.centre = {0, things[i].size.y / 2, 0};
        look.value = 45;
        made.push_back(&o);
    }
    const Shot with = Screenshot("visuals");
    for (hr::GameObject* o : made)
        o->SetActive(false);
    const Shot without = Screenshot("no-visuals");
    ASSERT_TRUE(with.Loaded() && without.Loaded());
    const int w = with.width(), h = with.height();
    // Each in its own third of the screen.
    const hrtest::Pixels box = hrtest::ChangedBetween(with, without, 0, 0, w / 3, h);
    const hrtest::Pixels gate = hrtest::ChangedBetween(with, without, w / 3, 0, 2 * w / 3, h);
    const hrtest::Pixels walker = hrtest::ChangedBetween(with, without, 2 * w / 3, 0, w, h);
    EXPECT_GT(box.count, 300);
    EXPECT_GT(gate.count, 300);
    EXPECT_GT(walker.count, 30);
    EXPECT_GT(hrtest::PixelsOf(with, "blue").count, hrtest::PixelsOf(without, "blue").count + 50);
}

}  // namespace
