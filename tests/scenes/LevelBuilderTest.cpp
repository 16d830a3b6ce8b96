// The shipped levels as the builder makes them: what stands in them stands on something, no
// two road boxes share a surface, and every kind of object gets the look the window draws.
#include "scenes/LevelBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "gameplay/GameplayWorld.h"
#include "gameplay/LevelData.h"
#include "platform/assets/Assets.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Collider.h"
#include "platform/render/Visual.h"
#include "platform/vehicle/VehicleController.h"
#include "support/TestRuntime.h"

namespace {

struct Level {
    int mode, index;
};

std::vector<Level> ShippedLevels() {
    std::vector<Level> out;
    for (int i = 0; i < 12; ++i)
        out.push_back({0, i});
    for (int i = 0; i < 10; ++i)
        out.push_back({1, i});
    return out;
}

// The footprint (x0, x1, z0, z1) of a box turned by a multiple of 90 degrees.
std::array<float, 4> Footprint(const LevelBox& b) {
    const bool across = std::fmod(std::fabs(b.heading), 180.0f) == 90.0f;
    const float sx = across ? b.size.z : b.size.x, sz = across ? b.size.x : b.size.z;
    return {b.at.x - sx / 2, b.at.x + sx / 2, b.at.z - sz / 2, b.at.z + sz / 2};
}

// Two road boxes overlapping with their tops level draw the same surface twice: it flickers
// (z-fighting) wherever they overlap. Boxes that meet edge to edge are fine.
TEST(ShippedLevels, NoTwoGroundBoxesShareASurface) {
    hrtest::TestRuntime t;
    for (const Level& l : ShippedLevels()) {
        const std::optional<LevelData> d = LevelFile::Load(LevelFile::Name(l.mode, l.index));
        ASSERT_TRUE(d) << LevelFile::Name(l.mode, l.index);
        for (size_t i = 0; i < d->ground.size(); ++i)
            for (size_t j = i + 1; j < d->ground.size(); ++j) {
                const LevelBox &a = d->ground[i], &b = d->ground[j];
                if (std::fabs((a.at.y + a.size.y / 2) - (b.at.y + b.size.y / 2)) > 0.005f) continue;
                const auto fa = Footprint(a), fb = Footprint(b);
                const float ox = std::min(fa[1], fb[1]) - std::max(fa[0], fb[0]);
                const float oz = std::min(fa[3], fb[3]) - std::max(fa[2], fb[2]);
                EXPECT_FALSE(ox > 1e-3f && oz > 1e-3f)
                    << LevelFile::Name(l.mode, l.index) << ": ground " << i + 1 << " and " << j + 1
                    << " overlap " << ox << " x " << oz << " m at the same height";
            }
    }
}

// Every spinning bar stands on a post from the ground to its hub, behind the plane the bar
// turns in (the bar is 1 m thick, its hub 1.3 m long), so the bar never sweeps through it.
TEST(ShippedLevels, EverySpinnerStandsOnAPostClearOfItsBar) {
    hrtest::TestRuntime t;
    int spinners = 0;
    for (const Level& l : ShippedLevels()) {
        const std::optional<LevelData> d = LevelFile::Load(LevelFile::Name(l.mode, l.index));
        ASSERT_TRUE(d);
        if (d->spinners.empty()) continue;
        const LevelInfo info = BuildLevel(t.rt().ActiveScene(), *d, l.mode, l.index);
        info.levelObject->SetActive(true);
        for (size_t i = 0; i < d->spinners.size(); ++i, ++spinners) {
            const std::string where =
                LevelFile::Name(l.mode, l.index) + " spinner " + std::to_string(i + 1);
            hr::GameObject* post =
                info.levelObject->FindByPath("SpinnerPost" + std::to_string(i + 1));
            ASSERT_NE(post, nullptr) << where;
            float bottom = 1e9f, top = -1e9f, front = -1e9f;
            for (const auto& c : post->components())
                if (const auto* box = dynamic_cast<const hr::BoxCollider*>(c.get())) {
                    bottom = std::min(bottom, box->center().y - box->size().y / 2);
                    top = std::max(top, box->center().y + box->size().y / 2);
                    // What rises into the bar's reach (4.5 m about the hub), but the axle.
                    const bool reached =
                        box->center().y + box->size().y / 2 > d->spinners[i].at.y - 4.5f;
                    if (reached && box->size().x > 0.5f)
                        front = std::max(front, box->center().z + box->size().z / 2);
                }
            EXPECT_NEAR(post->transform.position().y + bottom, 0, 1e-4) << where;
            EXPECT_GE(post->transform.position().y + top, d->spinners[i].at.y) << where;
            EXPECT_LT(front, -0.65f) << where << ": the bar and hub would sweep through it";
            hr::Vec3 p;
            hr::Quat q;
            GameplayWorld::WorldPose(*post, p, q);
            EXPECT_NEAR(GameplayWorld::Heading(q), d->spinners[i].heading, 1e-3) << where;
        }
        hr::Destroy(*info.levelObject);
        t.RunFrames(1);
    }
    EXPECT_GT(spinners, 0) << "the shipped levels have spinners to check";
}

// Each kind of object of a level file, by its path under the level root, and how it looks
// (nothing: drawn from its colliders in plain grey).
struct Look {
    const char* path;
    std::optional<hr::VisualModel> model;
    hr::VisualMaterial material = hr::VisualMaterial::Plain;
    bool sizedAsItsBox = false;  // the Visual's size is its box collider's
};

struct KindsCase {
    int mode, index;
    const char* environment;
    std::vector<Look> looks;
};

class LevelLooks : public ::testing::TestWithParam<KindsCase> {};

TEST_P(LevelLooks, EveryKindOfObjectGetsItsVisual) {
    using M = hr::VisualModel;
    hrtest::TestRuntime t;
    const KindsCase& c = GetParam();
    const std::optional<LevelData> d = LevelFile::Load(LevelFile::Name(c.mode, c.index));
    ASSERT_TRUE(d);
    const LevelInfo info = BuildLevel(t.rt().ActiveScene(), *d, c.mode, c.index, c.environment);
    for (const Look& l : c.looks) {
        const hr::GameObject* o = info.levelObject->FindByPath(l.path);
        ASSERT_NE(o, nullptr) << l.path;
        const hr::Visual* v = o->GetComponent<hr::Visual>();
        if (!l.model) {
            EXPECT_EQ(v, nullptr) << l.path;
            continue;
        }
        ASSERT_NE(v, nullptr) << l.path;
        EXPECT_EQ(v->model, *l.model) << l.path;
        EXPECT_EQ(v->material, l.material) << l.path;
        if (l.sizedAsItsBox) {
            const hr::BoxCollider* box = o->GetComponent<hr::BoxCollider>();
            ASSERT_NE(box, nullptr) << l.path;
            EXPECT_EQ(v->size, box->size()) << l.path;
        }
        EXPECT_TRUE(v->model != M::Gate || v->size.x == d->gates.at(0).width) << l.path;
        EXPECT_TRUE(v->model != M::Walker || v->value == o->SiblingIndex()) << l.path;
    }
    // Every guide spot on the route, see-through.
    const hr::GameObject* arrows = info.levelObject->FindByPath("GuideArrows");
    ASSERT_NE(arrows, nullptr);
    ASSERT_GT(arrows->ChildCount(), 0);
    for (const auto& spot : arrows->children()) {
        const hr::Visual* v = spot->GetComponent<hr::Visual>();
        ASSERT_NE(v, nullptr) << spot->name();
        EXPECT_EQ(v->model, M::GuideSpot);
        EXPECT_LT(v->colour.a, 1);
    }
}

using M = hr::VisualModel;
using Mat = hr::VisualMaterial;
INSTANTIATE_TEST_SUITE_P(Kinds, LevelLooks,
                         ::testing::Values(
                             // A city level with a gate, cones and a walker.
                             KindsCase{
                                 0,
                                 4,
                                 "City",
                                 {
                                     {"Ground1", M::Box, Mat::Grass, true},  // the grass all round
                                     {"Ground2", M::Box, Mat::Road, true},
                                     {"Building1", M::Box, Mat::Facade, true},
                                     {"FinishZone", M::FinishBay, Mat::Bay, true},
                                     {"FinishZone/FinishParticle", M::Confetti},
                                     {"DropArrow", M::DropMarker},
                                     {"AttachArrow", M::DropMarker},
                                     {"ParkingSign", M::ParkingSign},
                                     {"Trailer", M::Trailer},
                                     {"Trailer/TrailerLights", std::nullopt},
                                     {"Gate1", M::Gate},
                                     {"Gate1/LeafLeft", std::nullopt},
                                     {"Prop1", M::TrafficCone, Mat::Plain, true},
                                     {"Wanderer1", M::Walker},
                                     {"AlignmentPoint", std::nullopt},
                                     {"LevelEdge/Wall1", std::nullopt},
                                 }},
                             // An offroad level with fail strips and spinners on their posts.
                             KindsCase{0,
                                       8,
                                       "Offroad",
                                       {
                                           {"Ground1", M::Box, Mat::Sand, true},
                                           {"Ground2", M::Box, Mat::Sand, true},
                                           {"FailZone1", M::FailStrip, Mat::Plain, true},
                                           {"Spinner1", M::Spinner},
                                           {"SpinnerPost1", std::nullopt},
                                           {"Wanderer1", M::Walker},
                                       }}),
                         [](const ::testing::TestParamInfo<KindsCase>& info) {
                             std::string name = "Mode";
                             name += std::to_string(info.param.mode + 1);
                             name += "Level";
                             name += std::to_string(info.param.index + 1);
                             name += info.param.environment;
                             return name;
                         });

// The environments: the city's blocks in facade colours, the offroad hills as sunk spheres.
TEST(EnvironmentLooks, BlocksAreFacadesAndHillsAreSand) {
    hrtest::TestRuntime t;
    for (const char* name : {"City", "Offroad"}) {
        const hr::GameObject& root = BuildEnvironment(t.rt().ActiveScene(), name);
        ASSERT_GT(root.ChildCount(), 0);
        for (const auto& child : root.children()) {
            const hr::Visual* v = child->GetComponent<hr::Visual>();
            ASSERT_NE(v, nullptr) << name;
            const hr::Vec3 box = child->GetComponent<hr::BoxCollider>()->size();
            if (std::string(name) == "City") {
                EXPECT_EQ(v->model, hr::VisualModel::Box);
                EXPECT_EQ(v->material, hr::VisualMaterial::Facade);
                EXPECT_EQ(v->size, box);
            } else {
                EXPECT_EQ(v->model, hr::VisualModel::Sphere);
                EXPECT_EQ(v->material, hr::VisualMaterial::Sand);
                EXPECT_EQ(v->size.y, box.y * 2);
            }
        }
    }
}

// A catalogue truck is built in its own colour, and its engine's loop is the one the vehicle
// sets the pitch of.
TEST(TruckLooks, EachTruckInItsColourWithItsEngineHeard) {
    hrtest::TestRuntime t;
    const std::vector<TruckEntry> trucks =
        ContentReader::LoadTrucks(hr::Assets::ContentDir() + "/trucks.json");
    ASSERT_GE(trucks.size(), 2u);
    EXPECT_NE(trucks[0].colour, trucks[1].colour);
    for (const TruckEntry& entry : trucks) {
        hr::GameObject& truck = TruckTemplateFor(entry).Instantiate({}, hr::Quat::Identity());
        const hr::Visual* v = truck.GetComponent<hr::Visual>();
        ASSERT_NE(v, nullptr) << entry.info.name;
        EXPECT_EQ(v->model, hr::VisualModel::Tractor);
        EXPECT_EQ(v->colour, entry.colour) << entry.info.name;
        const hr::GameObject* engine = truck.FindByPath("EngineSound");
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(truck.GetComponent<hr::VehicleController>()->engineSound.Get(),
                  engine->GetComponent<hr::AudioSource>());
        hr::Destroy(truck);
    }
}

}  // namespace
