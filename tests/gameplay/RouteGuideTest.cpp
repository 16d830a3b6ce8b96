// Way-finding: the minimap marks the next point of the way and the destination at any distance
// (on its rim when beyond it), an arrow over the rig points back to the way once the rig leaves
// it, and every level's way runs on its roads, round each corner too.
#include "gameplay/RouteGuide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Game.h"
#include "data/ContentReader.h"
#include "data/GameDataManager.h"
#include "gameplay/AttachTrailor.h"
#include "gameplay/Autopilot.h"
#include "gameplay/GameplayController.h"
#include "gameplay/GameplayWorld.h"
#include "gameplay/LevelData.h"
#include "platform/assets/Assets.h"
#include "platform/vehicle/VehicleControls.h"
#include "support/TestRuntime.h"

namespace {

class Guide : public ::testing::Test {
  protected:
    hrtest::TestRuntime t;
    GameplayController* c = nullptr;
    RouteGuide* guide = nullptr;
    hr::Minimap* map = nullptr;

    void Open(int mode, int level) {
        InstallGame(t.rt());
        GameData& d = GameDataManager::Instance().gameData;
        d.currentMode = mode;
        d.currentLevel = level;
        t.rt().LoadScene("Gameplay");
        t.RunFrames(2);
        c = GameplayController::Instance.Get();
        guide = t.rt().FindObjectOfType<RouteGuide>();
        map = t.rt().FindObjectOfType<hr::Minimap>();
        ASSERT_TRUE(c && guide && map);
    }
    hr::Vec3 Truck() const { return c->spawnedPlayer->transform.position(); }
};

// Mode 1 level 2 turns right at 54 m to a bay 60 m to the right: at the spawn the map marks the
// trailer behind the truck on the map and the far bay on the rim, up and to the right, the bay
// marked as the destination.
TEST_F(Guide, TheMapMarksTheNextPointAndTheFarDestination) {
    Open(0, 1);
    const LevelInfo& level = *c->CurrentLevel();
    ASSERT_EQ(map->pins.size(), 2u);
    EXPECT_EQ(guide->next(), 0u);
    EXPECT_LT(hr::Distance(map->pins[0].at, level.route[0].position), 0.01f);
    EXPECT_LT(hr::Distance(map->pins[1].at, level.finishZone->transform.position()), 0.01f);
    // The bay is told apart by its shape too, not by its colour alone.
    EXPECT_FALSE(map->pins[0].destination);
    EXPECT_TRUE(map->pins[1].destination);
    const hr::MapPlace trailer = map->Place(map->pins[0].at);
    EXPECT_TRUE(trailer.onMap);
    EXPECT_NEAR(trailer.x, 0, 0.05f);
    EXPECT_LT(trailer.y, 0);
    const hr::MapPlace bay = map->Place(map->pins[1].at);
    EXPECT_FALSE(bay.onMap);
    EXPECT_NEAR(std::hypot(bay.x, bay.y), 1, 1e-4f);
    EXPECT_NEAR(std::atan2(bay.x, bay.y), std::atan2(60.0f, 53.8f), 0.05f);
    EXPECT_FALSE(guide->offRoute());
    EXPECT_FALSE(t.rt().FindObject("RouteGuide/RouteArrow")->activeSelf());
}

// Coupled, the player drives straight on where the road turns right: once 10 m off the way, the
// arrow over the rig points back to the corner (to the right and behind), and the map's next mark
// is that corner. Put back at the spawn the way starts again and the arrow goes.
TEST_F(Guide, ARigThatLeavesTheWayIsPointedBackToIt) {
    Open(0, 1);
    ASSERT_TRUE(Autopilot::Engage());
    const AttachTrailor& hitch = *hr::FindObjectOfType<AttachTrailor>();
    ASSERT_TRUE(t.RunUntil([&] { return hitch.coupled() && Truck().z > 15; }, 60));
    EXPECT_FALSE(guide->offRoute());
    hr::VehicleControls straight;
    straight.throttle = 1;
    hr::VehicleInput::Get().Override(straight);
    ASSERT_TRUE(t.RunUntil([&] { return guide->offRoute(); }, 20));
    const hr::Vec3 at = Truck();
    EXPECT_LT(std::fabs(at.x), 3) << "the truck went straight on";
    EXPECT_GT(at.z, 45);
    const hr::GameObject& arrow = *t.rt().FindObject("RouteGuide/RouteArrow");
    EXPECT_TRUE(arrow.activeSelf());
    hr::Vec3 back = guide->rejoin() - at;
    back.y = 0;
    // It points back and to the right, its face tipped towards the camera behind the truck.
    const hr::Vec3 points = arrow.transform.forward();
    EXPECT_GT(hr::Dot(points, back / back.Length()), 0.6f);
    EXPECT_GT(points.x, 0.3f);  // towards the road on the right
    const hr::Vec3 ahead = c->spawnedPlayer->transform.forward();
    EXPECT_LT(hr::Dot(arrow.transform.up(), ahead), -0.7f);
    EXPECT_GT(guide->rejoin().x, 0);
    EXPECT_LT(guide->rejoin().z, 54);
    EXPECT_GT(arrow.transform.position().y, at.y + 4);  // over the cab
    const std::vector<RoutePoint>& route = c->CurrentLevel()->route;
    EXPECT_LT(hr::Distance(map->pins[0].at, route[guide->next()].position), 0.01f);

    hr::VehicleInput::Get().ReleaseOverride();
    c->RepositionPlayer();
    t.RunFrames(2);
    EXPECT_FALSE(guide->offRoute());
    EXPECT_FALSE(arrow.activeSelf());
}

// Whether (x, z) lies on the box seen from above (its heading turns it clockwise from +z).
bool OnBox(const LevelBox& b, float x, float z) {
    const float h = b.heading * hr::kDegToRad, dx = x - b.at.x, dz = z - b.at.z;
    const float across = dx * std::cos(h) - dz * std::sin(h);
    const float along = dx * std::sin(h) + dz * std::cos(h);
    return std::fabs(across) <= b.size.x / 2 && std::fabs(along) <= b.size.z / 2;
}

// Every forward stretch of every level's way, spawn to bay, runs on road boxes (the ground but
// the wide terrain under everything), the quarter turns' corners included: a way over bare
// grass leaves a player with nothing to follow. The reverse bays are walled by fail zones.
TEST(LevelWays, RunOnTheRoadsRoundEveryCorner) {
    hrtest::TestRuntime t;
    const std::vector<ModeEntry> modes =
        ContentReader::LoadModes(hr::Assets::Dir() + "/content/levels.json");
    for (int m = 0; m < static_cast<int>(modes.size()); ++m)
        for (int l = 0; l < modes[static_cast<size_t>(m)].levelCount; ++l) {
            const std::optional<LevelData> d = LevelFile::Load(LevelFile::Name(m, l));
            ASSERT_TRUE(d) << LevelFile::Name(m, l);
            std::vector<LevelBox> roads;
            for (const LevelBox& b : d->ground)
                if (b.size.x < 150 || b.size.z < 150) roads.push_back(b);
            hr::Vec3 from = d->spawn.at;
            for (const RoutePoint& p : d->route) {
                const hr::Vec3 to = p.position;
                const int steps = std::max(1, static_cast<int>(hr::Distance(from, to)));
                for (int i = 0; i <= steps && !p.reverse; ++i) {
                    const hr::Vec3 at = from + (to - from) * (static_cast<float>(i) / steps);
                    EXPECT_TRUE(
                        std::any_of(roads.begin(), roads.end(),
                                    [&](const LevelBox& b) { return OnBox(b, at.x, at.z); }))
                        << LevelFile::Name(m, l) << ": (" << at.x << ", " << at.z
                        << ") is off the road";
                }
                from = to;
            }
        }
}

}  // namespace
