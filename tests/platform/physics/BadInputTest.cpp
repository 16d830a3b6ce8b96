// Bad scene data: one error line naming the object, the rest of the world goes on, and no
// number that is not finite reaches Bullet.
#include <cmath>

#include "PhysicsFixture.h"
#include "platform/core/Log.h"
#include "platform/physics/ConfigurableJoint.h"

namespace {

using hr::Vec3;
using hrtest::PhysicsTest;

// One row of the table. The name also becomes the suffix of the generated test, so it must be
// unique and hold only characters gtest accepts there. PrintTo makes gtest show that name rather
// than the raw bytes of the struct.
struct BadCase {
    const char* name;
    std::function<void(hr::GameObject&)> spoil;  // on a 1 m box body named "Bad" at y = 2
    const char* error;                           // the error line says this
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class BadInput : public PhysicsTest, public ::testing::WithParamInterface<BadCase> {};

// Runs once per row, with a healthy box 5 m away from the spoilt one so that the two never touch.
// The spoiling happens after the collider and body are added but before the three simulated
// seconds.
TEST_P(BadInput, OneErrorLineNamingTheObjectAndTheWorldGoesOn) {
    Ground();
    hr::GameObject& good = Box("Good", {5, 2, 0});
    // The parent gives the bad object the path Yard/Bad, so the log check below proves that the
    // error names the whole path and not just the object.
    hr::GameObject& holder = rt().CreateObject("Yard");
    hr::GameObject& bad = holder.CreateChild("Bad");
    bad.transform.SetPosition({0, 2, 0});
    bad.AddComponent<hr::BoxCollider>();
    bad.AddComponent<hr::Rigidbody>();
    GetParam().spoil(bad);
    // Has to be read before the simulation runs. It is false only in the InfinitePosition row,
    // where the scene itself wrote the bad number and the final position check is skipped.
    const bool startedFinite = bad.transform.position().IsFinite();
    Simulate(3);
    // Exactly one error in three seconds of stepping: a message repeated each step fails here, and
    // so does a second error that follows from the first.
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 1);
    EXPECT_EQ(t.log().Count("Yard/Bad"), 1);
    EXPECT_TRUE(t.log().Contains(GetParam().error)) << GetParam().error;
    EXPECT_NEAR(good.transform.position().y, 0.5f, 0.02f);  // the rest of the yard goes on
    EXPECT_TRUE(good.GetComponent<hr::Rigidbody>()->velocity().IsFinite());
    // Runs in each row, including those that switch the body off, because the disabled component
    // is still on the object. In the NanVelocity row it shows that the refused value is not handed
    // back by the getter.
    EXPECT_TRUE(bad.GetComponent<hr::Rigidbody>()->velocity().IsFinite());
    // What the world writes back stays finite (a pose the scene spoilt itself stays as given).
    if (startedFinite) {
        EXPECT_TRUE(bad.transform.position().IsFinite());
    }
    // Needs no condition like the one above, since no row spoils the rotation.
    EXPECT_TRUE(bad.transform.rotation().IsFinite());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadInput,
    ::testing::Values(
        BadCase{"ZeroSizeBox",
                [](hr::GameObject& o) {
                    // Only the y size is zero; one bad axis is enough for the error.
                    o.GetComponent<hr::BoxCollider>()->SetSize({1, 0, 1});
                },
                "zero or negative size"},
        BadCase{"NegativeSphere",
                [](hr::GameObject& o) { o.AddComponent<hr::SphereCollider>().SetRadius(-1); },
                "zero or negative size"},
        BadCase{"NanMass", [](hr::GameObject& o) { o.GetComponent<hr::Rigidbody>()->SetMass(NAN); },
                "mass that is not a finite number"},
        BadCase{"NegativeMass",
                [](hr::GameObject& o) { o.GetComponent<hr::Rigidbody>()->SetMass(-3); },
                "mass that is not a finite number"},
        BadCase{"InfinitePosition",
                [](hr::GameObject& o) {
                    o.transform.SetPosition({INFINITY, 0, 0});
                },
                "not a finite number"},
        BadCase{"NanVelocity",
                [](hr::GameObject& o) {
                    o.GetComponent<hr::Rigidbody>()->SetVelocity({0, NAN, 0});
                },
                "velocity that is not finite"},
        BadCase{"NanForce",
                [](hr::GameObject& o) {
                    o.GetComponent<hr::Rigidbody>()->AddForce({NAN, 0, 0});
                },
                "a force that is not finite"},
        BadCase{"NanCentre",
                [](hr::GameObject& o) {
                    o.GetComponent<hr::BoxCollider>()->SetCenter({0, NAN, 0});
                },
                "centre that is not a finite number"},
        BadCase{"MeshOnABody",
                [](hr::GameObject& o) {
                    // The triangle itself is valid, with indices 0, 2 and 1 into three vertices,
                    // so the only thing left to report is that a mesh sits on a moving body.
                    o.AddComponent<hr::MeshCollider>().SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
                                                               {0, 2, 1});
                },
                "only static ones work"},
        BadCase{"StaticMeshIndexOutsideItsVertices",
                [](hr::GameObject& o) {
                    // With the body off the mesh counts as static. Left on, the object would run
                    // into the error of the row above instead of reaching the index check.
                    o.GetComponent<hr::Rigidbody>()->SetEnabled(false);
                    o.GetComponent<hr::BoxCollider>()->SetEnabled(false);
                    // Three vertices allow indices 0 to 2, so the 7 is the one that lies outside.
                    o.AddComponent<hr::MeshCollider>().SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
                                                               {0, 2, 7});
                },
                "triangle index outside its vertices"},
        BadCase{"HeightFieldOfTheWrongSize",
                [](hr::GameObject& o) {
                    o.GetComponent<hr::Rigidbody>()->SetEnabled(false);
                    o.GetComponent<hr::BoxCollider>()->SetEnabled(false);
                    // A 3 by 3 field needs nine heights and gets three.
                    o.AddComponent<hr::HeightFieldCollider>().SetHeights(3, 3, 1, {0, 0, 0});
                },
                "height field of the wrong size"},
        BadCase{"JointToABodyThatIsGone",
                [](hr::GameObject& o) {
                    // Unlike the other rows, this one runs frames while spoiling, because the
                    // joint has to lose a body it was already connected to.
                    hr::Runtime& rt = o.runtime();
                    hr::GameObject& other = rt.CreateObject("Other");
                    other.AddComponent<hr::BoxCollider>();
                    auto& joint = o.AddComponent<hr::ConfigurableJoint>();
                    joint.connectedBody = &other.AddComponent<hr::Rigidbody>();
                    // Both bodies are alive during these frames, so the joint starts out valid.
                    rt.RunFrames(2);
                    // Immediate removal means the connected body is already gone when the main
                    // simulation begins.
                    rt.DestroyImmediate(other);
                },
                "lost its connected body"}),
    [](const auto& info) { return std::string(info.param.name); });

// The bad position arrives while the body is already resting in the world, not before its first
// step as in the InfinitePosition row.
TEST_F(PhysicsTest, ABodyMovedToANonFiniteSpotStaysWhereItWas) {
    Ground();
    hr::GameObject& crate = Box("Crate", {0, 0.5f, 0});
    Simulate(1);
    // Only x is bad, yet the whole position must be refused: y was given as 0 and has to stay at
    // 0.5.
    crate.transform.SetPosition({NAN, 0, 0});
    Simulate(1);
    EXPECT_NEAR(crate.transform.position().x, 0, 0.02f);
    EXPECT_NEAR(crate.transform.position().y, 0.5f, 0.02f);
    // Counted after a full second of frames, so the refusal is logged once and not per frame. The
    // crate has no parent, so its path is just its name.
    EXPECT_EQ(t.log().Count("Physics: body 'Crate' was given a position"), 1);
}

}  // namespace
