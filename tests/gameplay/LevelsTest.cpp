// Every level of both modes, played by the autopilot from a fresh save: from the spawn to the
// level-complete screen; every truck of the catalogue through a level; a trailer folded while
// backing, which the autopilot straightens; and a timed level left standing until its time
// runs out. Besides, the steering rule for backing a trailer on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/Game.h"
#include "data/ContentReader.h"
#include "data/GameDataManager.h"
#include "data/PlayerInfo.h"
#include "gameplay/AttachTrailor.h"
#include "gameplay/Autopilot.h"
#include "gameplay/GameplayController.h"
#include "gameplay/GameplayWorld.h"
#include "gameplay/LevelComplete.h"
#include "gameplay/LevelData.h"
#include "gameplay/RouteGuide.h"
#include "platform/assets/Assets.h"
#include "platform/locale/Catalogue.h"
#include "platform/nav/NavMesh.h"
#include "platform/vehicle/VehicleController.h"
#include "scenes/PersistentObjects.h"
#include "shell/Toaster.h"
#include "support/TestRuntime.h"

namespace {

struct LevelCase {
    int mode, level;
};

// "Mode1Level03": the level's root object, and the test's name.
std::string RootName(const LevelCase& level) {
    char name[32];
    std::snprintf(name, sizeof name, "Mode%dLevel%02d", level.mode + 1, level.level + 1);
    return name;
}

std::string Name(const ::testing::TestParamInfo<LevelCase>& info) {
    return RootName(info.param);
}

std::vector<LevelCase> AllLevels() {
    std::vector<LevelCase> out;
    const std::vector<ModeEntry> modes =
        ContentReader::LoadModes(hr::Assets::Dir() + "/content/levels.json");
    for (int m = 0; m < static_cast<int>(modes.size()); ++m)
        for (int l = 0; l < modes[static_cast<size_t>(m)].levelCount; ++l)
            out.push_back({m, l});
    return out;
}

class LevelRun : public ::testing::Test {
  protected:
    hrtest::TestRuntime t;

    // Opens the level scene straight away with the level (and truck) saved as the current one.
    GameplayController& Open(int mode, int level, int truck = 0) {
        InstallGame(t.rt());
        GameData& d = GameDataManager::Instance().gameData;
        d.currentMode = mode;
        d.currentLevel = level;
        d.currentPlayer = truck;
        t.rt().LoadScene("Gameplay");
        t.RunFrames(2);
        GameplayController* c = GameplayController::Instance.Get();
        if (!c) throw std::runtime_error("no level scene");
        return *c;
    }
    std::string LogText() {
        std::string out;
        for (const hr::LogEntry& e : t.log().Entries())
            out += hr::FormatLogEntry(e) + "\n";
        return out;
    }
    // Backing into the bay of the level in play with the autopilot, the trailer folded hard
    // past 55 degrees by a player's full lock; the controls stay held.
    void FoldTheTrailer(GameplayController& c) {
        ASSERT_TRUE(Autopilot::Engage());
        const Autopilot& pilot = *c.GetComponent<Autopilot>();
        const std::vector<RoutePoint>& route = c.CurrentLevel()->route;
        const auto* v = c.spawnedPlayer->GetComponent<hr::VehicleController>();
        ASSERT_TRUE(t.RunUntil(
            [&] {
                return pilot.target() > 0 && route[pilot.target()].reverse && v->speedKmh() < -5;
            },
            90))
            << Where(c);
        hr::VehicleControls hard;
        hard.brake = 1;  // in reverse the brake pedal drives backwards
        hard.steer = 1;
        hr::VehicleInput::Get().Override(hard);
        ASSERT_TRUE(t.RunUntil([&] { return Folded(c) > 55; }, 20)) << Where(c);
    }
    // Degrees between the truck's heading and its trailer's.
    static float Folded(const GameplayController& c) {
        const AttachTrailor& hitch = *hr::FindObjectOfType<AttachTrailor>();
        return std::fabs(Autopilot::HitchAngle(
            c.spawnedPlayer->GetComponent<hr::VehicleController>()->headingDegrees(),
            GameplayWorld::Heading(hitch.trailorRB->gameObject().transform.rotation())));
    }
    std::string Where(const GameplayController& c) {
        const hr::GameObject* truck = c.spawnedPlayer.Get();
        if (!truck) return "no truck";
        const hr::Vec3 p = truck->transform.position();
        const auto* v = truck->GetComponent<hr::VehicleController>();
        const auto* pilot = c.GetComponent<Autopilot>();
        char text[160];
        std::snprintf(text, sizeof text,
                      "truck at (%.1f, %.1f, %.1f) heading %.0f, %.1f km/h, "
                      "route point %zu",
                      static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z),
                      static_cast<double>(v ? v->headingDegrees() : 0),
                      static_cast<double>(v ? v->speedKmh() : 0), pilot ? pilot->target() : 0);
        return text;
    }
};

class LevelPlay : public LevelRun, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelPlay, TheAutopilotParksInTheFinishZone) {
    const LevelCase level = GetParam();
    GameplayController& c = Open(level.mode, level.level);
    ASSERT_EQ(c.currentGameState, GameState::Playing);
    ASSERT_TRUE(Autopilot::Engage());
    const double start = hr::Time::GameTime();
    // The way-finding never calls the autopilot off its way, and follows it to the end.
    const RouteGuide& guide = *t.rt().FindObjectOfType<RouteGuide>();
    int strayed = 0;
    size_t followed = 0;
    ASSERT_TRUE(t.RunUntil(
        [&] {
            strayed += guide.offRoute() ? 1 : 0;
            followed = std::max(followed, guide.next());
            return c.currentGameState != GameState::Playing;
        },
        240))
        << Where(c);
    EXPECT_EQ(strayed, 0) << Where(c);
    EXPECT_EQ(followed, c.CurrentLevel()->route.size() - 1);
    ASSERT_EQ(c.currentGameState, GameState::Won) << Where(c) << "\n" << LogText();
    const AttachTrailor* hitch = hr::FindObjectOfType<AttachTrailor>();
    ASSERT_TRUE(hitch && hitch->coupled() && hitch->trailorRB);
    const LevelInfo* played = c.CurrentLevel();
    ASSERT_TRUE(played && played->finishZone);
    // A bay the route backs into (a reverse point after the coupling) holds the trailer deeper
    // than the truck: it went in tail first.
    const bool backsIn = std::any_of(played->route.begin() + 1, played->route.end(),
                                     [](const RoutePoint& p) { return p.reverse; });
    const hr::Vec3 bay = played->finishZone->transform.position();
    const float trailerDepth =
        hr::Distance(hitch->trailorRB->gameObject().transform.position(), bay);
    const float truckDepth = hr::Distance(c.spawnedPlayer->transform.position(), bay);
    EXPECT_EQ(trailerDepth < truckDepth, backsIn)
        << "trailer " << trailerDepth << " m from the bay, truck " << truckDepth << " m";
    // Its checkpoints fired as the truck passed (they fire once and are gone).
    const std::optional<LevelData> data = LevelFile::Load(LevelFile::Name(level.mode, level.level));
    ASSERT_TRUE(data);
    for (size_t i = 0; i < data->triggers.size(); ++i) {
        const std::string path = RootName(level) + "/Trigger" + std::to_string(i + 1);
        if (data->triggers[i].destroyAfter) {
            EXPECT_EQ(t.rt().FindObject(path), nullptr) << path << " never fired";
        }
        for (const std::string& e : data->triggers[i].onEnter) {
            if (e.rfind("log:", 0) == 0) {
                EXPECT_GE(t.log().Count("Gameplay: " + e.substr(4)), 1);
            }
        }
    }
    const double driven = hr::Time::GameTime() - start;
    std::printf("[ par      ] mode %d level %d: %.1f s, %d stars\n", level.mode + 1,
                level.level + 1, driven, c.stars());
    // The level's par is this drive's time (the level files' parSeconds are measured by
    // `haulroute-headless --measure-par`), timed as the player's time is, and the autopilot
    // earns every star.
    EXPECT_NEAR(c.DrivenSeconds(), driven, 0.05);
    EXPECT_NEAR(played->parSeconds, driven, 1.0) << "the level file's parSeconds is stale";
    EXPECT_EQ(c.stars(), 3);
    t.RunSeconds(2.2);
    EXPECT_TRUE(t.rt().FindObject("GameplayCanvas/LevelCompleteScreen")->activeInHierarchy());
    // Parked straight in the bay, and the screen says so beside the par time.
    const GameplayWorld::Offset off =
        GameplayWorld::ParkingOffset(*c.spawnedPlayer, *played->finishZone);
    EXPECT_LT(off.metres, 1.0f);
    EXPECT_LT(off.degrees, 5.0f);
    EXPECT_NE(c.parkingReport->text.find("Parked"), std::string::npos);
    EXPECT_NE(c.parTimeText->text.find("Par "), std::string::npos);
}

// Each truck of the catalogue plays the first level whole, tagged as the level's triggers
// expect and tuned from its own garage bars.
class EveryTruck : public LevelRun, public ::testing::WithParamInterface<int> {};

std::vector<TruckEntry> Catalogue() {
    return ContentReader::LoadTrucks(hr::Assets::Dir() + "/content/trucks.json");
}

TEST_P(EveryTruck, PlaysTheFirstLevelToTheEnd) {
    const int index = GetParam();
    const PlayerInfo info = Catalogue().at(static_cast<size_t>(index)).info;
    GameplayController& c = Open(0, 0, index);
    ASSERT_EQ(c.currentGameState, GameState::Playing);
    hr::GameObject& truck = *c.spawnedPlayer;
    EXPECT_TRUE(truck.CompareTag("Player"));
    EXPECT_TRUE(t.rt().FindObject("Truck/Hitch")->CompareTag("Attach"));
    EXPECT_TRUE(t.rt().FindObject("Truck/StraightMarker")->CompareTag("Straight"));
    const hr::VehicleController& v = *truck.GetComponent<hr::VehicleController>();
    // The bars: speed 0..100 is a top speed of 60..120 km/h, control a lock of 28..40 degrees.
    EXPECT_NEAR(v.tuning.topSpeedKmh, 60 + 0.6f * info.speed, 0.01f);
    EXPECT_NEAR(v.tuning.lowSpeedSteerDegrees, 28 + 0.12f * info.control, 0.01f);

    ASSERT_TRUE(Autopilot::Engage());
    ASSERT_TRUE(t.RunUntil([&] { return c.currentGameState != GameState::Playing; }, 120))
        << info.name << ": " << Where(c);
    EXPECT_EQ(c.currentGameState, GameState::Won) << info.name << ": " << Where(c);
    t.RunSeconds(2.2);
    EXPECT_TRUE(t.rt().FindObject("GameplayCanvas/LevelCompleteScreen")->activeInHierarchy())
        << info.name;
}

std::string TruckName(const ::testing::TestParamInfo<int>& info) {
    return Catalogue().at(static_cast<size_t>(info.param)).info.name;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryTruck,
                         ::testing::Range(0, static_cast<int>(Catalogue().size())), TruckName);

// Backing into the bay of mode 2 level 6, the player folds the trailer hard and hands the truck
// back: the autopilot pulls forward until the trailer is straight and backs it in after all.
TEST_F(LevelRun, AFoldedTrailerIsPulledStraightAndBackedInAgain) {
    GameplayController& c = Open(1, 5);
    ASSERT_NO_FATAL_FAILURE(FoldTheTrailer(c));
    const Autopilot& pilot = *c.GetComponent<Autopilot>();
    hr::VehicleInput::Get().ReleaseOverride();
    ASSERT_TRUE(t.RunUntil([&] { return c.currentGameState != GameState::Playing; }, 150))
        << Where(c);
    EXPECT_EQ(c.currentGameState, GameState::Won) << Where(c) << "\n" << LogText();
    EXPECT_GE(pilot.pullForwards(), 1);
    EXPECT_GE(t.log().Count("Autopilot: the trailer folded, pulling forward"), 1);
    EXPECT_LT(Folded(c), 5);
}

// The reset button with the trailer coupled, however the rig was moving: the whole rig stands
// on the spawn, the trailer straight behind the truck, at rest.
TEST_F(LevelRun, ResetPutsTheWholeRigStraightOnTheSpawnAtRest) {
    const struct {
        const char* what;
        int mode, level;
        bool fold;
    } rows[] = {
        {"hauling at speed", 0, 0, false},
        {"folded while backing into a bay", 1, 5, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        GameplayController& c = Open(r.mode, r.level);
        const AttachTrailor& hitch = *hr::FindObjectOfType<AttachTrailor>();
        const auto* v = c.spawnedPlayer->GetComponent<hr::VehicleController>();
        if (r.fold) {
            ASSERT_NO_FATAL_FAILURE(FoldTheTrailer(c));
        } else {
            ASSERT_TRUE(Autopilot::Engage());
            ASSERT_TRUE(t.RunUntil([&] { return hitch.coupled() && v->speedKmh() > 18; }, 90))
                << Where(c);
        }
        hr::VehicleInput::Get().Override(hr::VehicleControls{});  // hands off
        c.RepositionPlayer();
        t.RunSeconds(2);
        const hr::Vec3 spawn = c.CurrentLevel()->spawnPosition->transform.position();
        const hr::Vec3 at = c.spawnedPlayer->transform.position();
        EXPECT_LT(std::hypot(at.x - spawn.x, at.z - spawn.z), 0.3f) << Where(c);
        EXPECT_LT(std::fabs(v->speedKmh()), 0.5f);
        EXPECT_LT(hitch.trailorRB->velocity().Length(), 0.2f);
        EXPECT_LT(Folded(c), 2.0f);
        hr::VehicleInput::Get().ReleaseOverride();
    }
}

// Full throttle from the spawn, past the trailer: the truck reaches the finish zone without
// it, is reminded of its objective and plays on.
class FullThrottle : public LevelRun, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(FullThrottle, ReachesTheFinishWithoutTheTrailerAndDoesNotWin) {
    GameplayController& c = Open(GetParam().mode, GetParam().level);
    BuildToaster(t.rt().ActiveScene());  // as the first scene of the game makes it
    hr::VehicleControls full;
    full.throttle = 1;
    hr::VehicleInput::Get().Override(full);
    const std::string reminded = "Gameplay: the truck reached the finish without its trailer";
    ASSERT_TRUE(t.RunUntil(
        [&] { return t.log().Count(reminded) > 0 || c.currentGameState != GameState::Playing; },
        60))
        << Where(c);
    EXPECT_EQ(c.currentGameState, GameState::Playing) << Where(c);
    ASSERT_TRUE(Toaster::Instance && Toaster::Instance->toastText);
    EXPECT_EQ(Toaster::Instance->toastText->text,
              hr::Tr(c.CurrentLevel()->finishZone->GetComponent<LevelComplete>()->reminder));
    // On through the bay (into the walls behind it on some levels): never won.
    t.RunSeconds(3);
    EXPECT_NE(c.currentGameState, GameState::Won) << Where(c);
    EXPECT_FALSE(hr::FindObjectOfType<AttachTrailor>()->coupled());
    hr::VehicleInput::Get().ReleaseOverride();
}

INSTANTIATE_TEST_SUITE_P(StraightToTheBay, FullThrottle,
                         ::testing::Values(LevelCase{0, 0}, LevelCase{0, 2}, LevelCase{0, 11},
                                           LevelCase{1, 0}, LevelCase{1, 2}),
                         Name);

// The level's edge: a truck driven flat out at it from close by stays inside and on the
// ground; one dropped below the ground is put back on the route, once, with one line.
TEST_F(LevelRun, TheRigStaysInsideTheLevel) {
    const struct {
        const char* what;
        hr::Vec3 at;
        float heading;
    } edges[] = {
        {"north", {0, 0.5f, 285}, 0},
        {"east", {285, 0.5f, 0}, 90},
        {"south", {0, 0.5f, -285}, 180},
        {"west", {-285, 0.5f, 0}, -90},
    };
    for (const auto& e : edges) {
        SCOPED_TRACE(e.what);
        GameplayController& c = Open(0, 0);
        c.spawnedPlayer->transform.SetPositionAndRotation(e.at,
                                                          GameplayWorld::FromHeading(e.heading));
        hr::VehicleControls full;
        full.throttle = 1;
        hr::VehicleInput::Get().Override(full);
        t.RunSeconds(8);
        const hr::Vec3 p = c.spawnedPlayer->transform.position();
        EXPECT_LT(std::max(std::fabs(p.x), std::fabs(p.z)), 300) << Where(c);
        EXPECT_GT(p.y, -1) << Where(c);
        hr::VehicleInput::Get().ReleaseOverride();
    }
}

TEST_F(LevelRun, ARigThatFellOutIsPutBackOnTheRoute) {
    const std::string line = "Gameplay: the truck fell off the level";
    const struct {
        const char* what;
        bool coupled;
    } rows[] = {
        {"before coupling: back on the spawn", false},
        {"with the trailer: on the nearest route point", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        GameplayController& c = Open(0, 2);
        const AttachTrailor& hitch = *hr::FindObjectOfType<AttachTrailor>();
        const std::vector<RoutePoint>& route = c.CurrentLevel()->route;
        if (r.coupled) {
            ASSERT_TRUE(Autopilot::Engage());
            const Autopilot& pilot = *c.GetComponent<Autopilot>();
            ASSERT_TRUE(t.RunUntil([&] { return hitch.coupled() && pilot.target() >= 2; }, 90))
                << Where(c);
            hr::VehicleInput::Get().Override(hr::VehicleControls{});  // hands off
        }
        const int before = t.log().Count(line);
        const hr::Vec3 near = r.coupled ? route[2].position : hr::Vec3{};
        c.spawnedPlayer->transform.SetPosition(near + hr::Vec3{0, -40, 0});
        t.RunSeconds(2);
        EXPECT_EQ(t.log().Count(line) - before, 1);
        const hr::Vec3 back =
            r.coupled ? route[2].position : c.CurrentLevel()->spawnPosition->transform.position();
        const hr::Vec3 p = c.spawnedPlayer->transform.position();
        EXPECT_LT(std::hypot(p.x - back.x, p.z - back.z), 0.5f) << Where(c);
        EXPECT_NEAR(p.y, back.y, 0.5f) << Where(c);
        EXPECT_EQ(hitch.coupled(), r.coupled);
        if (r.coupled) {
            EXPECT_LT(Folded(c), 2.0f);
        }
        EXPECT_EQ(c.currentGameState, GameState::Playing);
        hr::VehicleInput::Get().ReleaseOverride();
    }
}

// The walkers of the levels that have them walk the level's ground, and its navigation mesh
// leaves the buildings out.
class Wanderers : public LevelRun, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(Wanderers, WalkTheLevelsGround) {
    const LevelCase level = GetParam();
    const std::optional<LevelData> data = LevelFile::Load(LevelFile::Name(level.mode, level.level));
    ASSERT_TRUE(data && !data->wanderers.empty());
    Open(level.mode, level.level);
    const std::string root = RootName(level);
    std::vector<hr::GameObject*> walkers;
    std::vector<hr::Vec3> starts;
    for (size_t i = 0; i < data->wanderers.size(); ++i) {
        hr::GameObject* w = t.rt().FindObject(root + "/Wanderer" + std::to_string(i + 1));
        ASSERT_NE(w, nullptr) << i;
        walkers.push_back(w);
        starts.push_back(w->transform.position());
    }
    t.RunSeconds(10);
    EXPECT_EQ(t.log().Count("cannot be built"), 0) << LogText();
    for (size_t i = 0; i < walkers.size(); ++i)
        EXPECT_GT(hr::Distance(walkers[i]->transform.position(), starts[i]), 1.0f) << i;
    for (const LevelBox& b : data->buildings)
        if (b.size.x > 3 && b.size.z > 3) {
            EXPECT_FALSE(hr::NavMesh::SamplePosition({b.at.x, 0, b.at.z}, 1.0f))
                << "the mesh under a building at " << b.at.x << ", " << b.at.z;
        }
}

INSTANTIATE_TEST_SUITE_P(WithWalkers, Wanderers,
                         ::testing::Values(LevelCase{0, 4}, LevelCase{0, 5}, LevelCase{0, 8},
                                           LevelCase{0, 10}, LevelCase{1, 4}),
                         Name);

// The truck alone, forwards and backwards: it steers towards the chased point, backwards by
// turning the wheels the way its tail has to go.
struct SteerCase {
    const char* what;
    hr::Vec3 position;
    float wantedKmh;
    int steerSign;
};

class SteeringTheTruck : public ::testing::TestWithParam<SteerCase> {};

TEST_P(SteeringTheTruck, TurnsTowardsTheRoute) {
    const SteerCase& k = GetParam();
    // Facing +z on the line x = 0, in the gear of the way it goes.
    const float to = k.wantedKmh < 0 ? -20.0f : 20.0f;
    const hr::VehicleControls c =
        Autopilot::Steer(k.position, 0, k.wantedKmh < 0 ? -3.0f : 3.0f, k.wantedKmh < 0 ? -1 : 1,
                         {0, 0, 0}, {0, 0, to}, k.wantedKmh);
    if (k.steerSign == 0)
        EXPECT_NEAR(c.steer, 0, 0.01f) << k.what;
    else
        EXPECT_GT(c.steer * static_cast<float>(k.steerSign), 0.05f) << k.what << ": " << c.steer;
}

INSTANTIATE_TEST_SUITE_P(Cases, SteeringTheTruck,
                         ::testing::Values(SteerCase{"forwards on the line", {0, 0, 0}, 20, 0},
                                           SteerCase{"forwards right of it", {1, 0, 0}, 20, -1},
                                           SteerCase{"forwards left of it", {-1, 0, 0}, 20, 1},
                                           SteerCase{"backwards on the line", {0, 0, 0}, -5, 0},
                                           SteerCase{"backwards right of it", {1, 0, 0}, -5, -1},
                                           SteerCase{"backwards left of it", {-1, 0, 0}, -5, 1}));

// The steering rule for backing: the trailer's tail is sent to the chased point by steering the
// truck the other way, and a growing fold is met by steering into it.
struct BackingCase {
    const char* what;
    float truckHeading, trailerHeading;
    hr::Vec3 chase;  // the trailer's axle is at the origin
    int wheelSign;   // -1 left, 0 straight, 1 right
};

class BackingATrailer : public ::testing::TestWithParam<BackingCase> {};

TEST_P(BackingATrailer, SteersTheTruckSoTheTrailerFollows) {
    const BackingCase& k = GetParam();
    const float wheel = Autopilot::TrailerBackSteerDegrees(k.truckHeading, k.trailerHeading, {},
                                                           k.chase, Autopilot::Rig{});
    if (k.wheelSign == 0)
        EXPECT_NEAR(wheel, 0, 0.5f) << k.what;
    else
        EXPECT_GT(wheel * static_cast<float>(k.wheelSign), 2) << k.what << ": " << wheel;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackingATrailer,
    ::testing::Values(
        BackingCase{"straight on its line", 0, 0, {0, 0, -10}, 0},
        BackingCase{"tail to go right", 0, 0, {3, 0, -10}, -1},
        BackingCase{"tail to go left", 0, 0, {-3, 0, -10}, 1},
        BackingCase{"folded right on its line", 20, 0, {0, 0, -10}, 1},
        BackingCase{"folded left on its line", -20, 0, {0, 0, -10}, -1},
        BackingCase{"facing east, tail to go north (its left)", 90, 90, {-10, 0, 3}, 1},
        BackingCase{"folded left across the wrap-around", 175, -175, {0.87f, 0, 9.96f}, -1}));

// Level 4 of the first mode is timed: a truck that never moves fails it by time, at once.
TEST(TimedLevel, StandingStillRunsOutOfTime) {
    hrtest::TestRuntime t;
    InstallGame(t.rt());
    GameDataManager::Instance().gameData.currentLevel = 3;
    t.rt().LoadScene("Gameplay");
    t.RunFrames(2);
    GameplayController* c = GameplayController::Instance.Get();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->IsTimed());
    const float limit = c->RemainingSeconds();
    ASSERT_TRUE(t.RunUntil([&] { return c->currentGameState != GameState::Playing; }, limit + 5));
    EXPECT_EQ(c->currentGameState, GameState::Failed);
    t.RunFrames(2);
    EXPECT_GE(t.LogTime("Gameplay: level 4 failed, reason 0"), limit - 0.1);
    EXPECT_TRUE(t.rt().FindObject("GameplayCanvas/LevelFailedScreen")->activeInHierarchy());
    EXPECT_EQ(GameDataManager::Instance().gameData.unlockedLevelsInMode1, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelPlay, ::testing::ValuesIn(AllLevels()), Name);

}  // namespace
