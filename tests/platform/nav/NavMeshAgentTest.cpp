// Agents walking a scene's navigation mesh in the running game loop, and what a scene without
// a usable mesh does.
#include <gtest/gtest.h>

#include <cmath>

#include "NavYard.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "support/TestRuntime.h"

namespace {

using hr::Vec3;

float Flat(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The yard (see NavYard.h) as a scene, with one agent "Walker" at `start`.
class Agents : public ::testing::Test {
  protected:
    void Load(Vec3 start, bool withSurface = true) {
        t.rt().RegisterScene("Yard", [=, this](hr::Scene& s) {
            if (withSurface) surface = &s.CreateObject("Ground").AddComponent<hr::NavMeshSurface>();
            if (surface) surface->extraGeometry = hrtest::NavYard();
            hr::GameObject& walker = s.CreateObject("Walker");
            walker.transform.SetLocalPosition(start);
            agent = &walker.AddComponent<hr::NavMeshAgent>();
        });
        t.rt().LoadScene("Yard");
        t.RunFrames(1);
    }
    Vec3 Position() const { return agent->gameObject().transform.localPosition(); }
    // Runs until the agent has stopped walking (or `seconds` pass); the seconds it took.
    double Walk(double seconds) {
        const double start = hr::Time::GameTime();
        t.RunUntil([&] { return agent->remainingDistance() <= agent->stoppingDistance + 1e-3f; },
                   seconds);
        return hr::Time::GameTime() - start;
    }

    hrtest::TestRuntime t;
    hr::NavMeshSurface* surface = nullptr;
    hr::NavMeshAgent* agent = nullptr;
};

// From one side of the wall to the other: the way leads round an end of the wall, never
// through it, at the agent's speed.
TEST_F(Agents, WalkAroundAWallToTheDestination) {
    Load({0, 0, -5});
    EXPECT_EQ(agent->remainingDistance(), 0)
        << "no way yet: a wanderer picks its first destination";
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    const float planned = agent->remainingDistance();
    EXPECT_GT(planned, 2 * std::hypot(10.5f, 5.0f) - 0.5f)
        << "the way goes round the wall, not through it";
    EXPECT_LT(planned, 2 * std::hypot(11.5f, 5.0f) + 0.5f);

    float widest = 0, walked = 0;
    Vec3 last = Position();
    bool throughWall = false;
    const double took = [&] {
        const double start = hr::Time::GameTime();
        t.RunUntil(
            [&] {
                const Vec3 p = Position();
                walked += Flat(p, last);
                last = p;
                widest = std::max(widest, std::fabs(p.x));
                throughWall = throughWall || (std::fabs(p.x) < 10 && std::fabs(p.z) < 0.5f);
                return agent->remainingDistance() <= 1e-3f;
            },
            30);
        return hr::Time::GameTime() - start;
    }();
    EXPECT_FALSE(throughWall);
    EXPECT_GT(widest, 10) << "it went round an end of the wall";
    EXPECT_LT(Flat(Position(), {0, 0, 5}), 0.1f);
    EXPECT_NEAR(walked, planned, 0.5f) << "it walked the way it planned";
    EXPECT_NEAR(took, planned / agent->speed, 0.1) << "at its speed";
    EXPECT_TRUE(agent->hasPath());
    const Vec3 arrived = Position();
    t.RunSeconds(1);
    EXPECT_EQ(Position(), arrived) << "it stays at its destination";
}

struct WalkCase {
    const char* what;
    Vec3 start;
    Vec3 destination;
    float stoppingDistance;
    Vec3 end;         // where it stops, within 0.3 m
    float remaining;  // the remaining distance it reports there
};

class Walks : public Agents, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(Walks, EndWhereExpected) {
    const WalkCase& c = GetParam();
    Load(c.start);
    agent->stoppingDistance = c.stoppingDistance;
    ASSERT_TRUE(agent->SetDestination(c.destination)) << c.what;
    Walk(30);
    EXPECT_LT(Flat(Position(), c.end), 0.3f)
        << c.what << ": at " << Position().x << " " << Position().z;
    EXPECT_NEAR(agent->remainingDistance(), c.remaining, 0.05f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    NavMesh, Walks,
    ::testing::Values(
        // what, start, destination, stopping distance, end, remaining there
        WalkCase{"straight along the open ground", {-15, 0, -15}, {-15, 0, 15}, 0, {-15, 0, 15}, 0},
        WalkCase{"stopping 2 m short", {-15, 0, -15}, {-15, 0, 15}, 2, {-15, 0, 13}, 2},
        WalkCase{"to the unconnected pad: as far as the ground goes",
                 {15, 0, 0},
                 {27, 0, 0},
                 0,
                 {19, 0, 0},
                 0},
        WalkCase{"to a point off the mesh: the nearest point of it",
                 {-15, 0, -15},
                 {-21, 0, -15},
                 0,
                 {-19, 0, -15},
                 0}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

TEST_F(Agents, StandStillWhileGameTimeStandsStill) {
    Load({-15, 0, -15});
    ASSERT_TRUE(agent->SetDestination({-15, 0, 15}));
    hr::Time::SetTimeScale(0);
    const Vec3 before = Position();
    t.RunSeconds(1);
    EXPECT_EQ(Position(), before);
    hr::Time::SetTimeScale(1);
    t.RunSeconds(1);
    EXPECT_NEAR(Flat(Position(), before), agent->speed, 0.2f);
}

// A rebuilt mesh replaces the polygons the agent stood on; it carries on to its destination.
TEST_F(Agents, CarryOnAfterTheMeshIsRebuilt) {
    Load({0, 0, -5});
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    t.RunSeconds(2);
    ASSERT_TRUE(surface->BuildNavMesh());
    Walk(30);
    EXPECT_LT(Flat(Position(), {0, 0, 5}), 0.1f);
}

TEST_F(Agents, FarFromTheMeshReportOnceAndStayPut) {
    Load({0, 10, 5});
    EXPECT_FALSE(agent->SetDestination({5, 0, 5}));
    t.RunSeconds(1);
    EXPECT_FALSE(agent->SetDestination({5, 0, 5}));
    EXPECT_EQ(Position(), (Vec3{0, 10, 5}));
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 1);
    EXPECT_TRUE(t.log().Contains(
        "NavMeshAgent on Walker: no navigation mesh within 2 m of it; it stays where it is"));
}

// A scene with no surface of its own gets one when first asked; with nothing walkable in the
// scene it cannot be built: one error line names the scene, samples find nothing, the agent
// reports once and stays, and the game goes on.
TEST_F(Agents, SceneWithoutAMeshGoesOn) {
    Load({0, 0, -5}, false);
    EXPECT_FALSE(hr::NavMesh::SamplePosition({0, 0, -5}, 1));
    EXPECT_FALSE(agent->SetDestination({0, 0, 5}));
    t.RunSeconds(1);
    EXPECT_FALSE(hr::NavMesh::SamplePosition({0, 0, -5}, 1));
    EXPECT_EQ(
        t.log().Count(
            "Navigation mesh of scene \"Yard\" (NavMesh) cannot be built: there is no geometry"),
        1);
    EXPECT_EQ(t.log().Count("NavMeshAgent on Walker: no navigation mesh"), 1);
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 2);
    EXPECT_EQ(Position(), (Vec3{0, 0, -5}));
    EXPECT_NE(t.rt().ActiveScene().FindByPath("NavMesh"), nullptr);
}

}  // namespace
