#include "ads/PersistentSingleton.h"

#include <gtest/gtest.h>

#include "support/TestRuntime.h"

namespace {

struct Probe : TovrinStudio::PersistentSingleton<Probe> {
    inline static int starts = 0;
    void Start() override { ++starts; }
};

// Two scenes; "Other" holds nothing, "WithProbe" holds an object that carries a Probe.
class PersistentSingletonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Probe::starts = 0;
        t.rt().RegisterScene("Other", [](hr::Scene&) {});
        t.rt().RegisterScene(
            "WithProbe", [](hr::Scene& s) { s.CreateObject("SceneProbe").AddComponent<Probe>(); });
    }
    hrtest::TestRuntime t;
};

TEST_F(PersistentSingletonTest, FirstReadCreatesOneUnnamedSurvivor) {
    Probe& first = Probe::Instance();
    EXPECT_EQ(first.gameObject().name(), "");
    EXPECT_EQ(&Probe::Instance(), &first);

    t.rt().LoadScene("Other");
    t.RunFrames(2);
    ASSERT_NE(Probe::Existing(), nullptr);
    EXPECT_EQ(&Probe::Instance(), &first);
    EXPECT_EQ(Probe::starts, 1);
}

TEST_F(PersistentSingletonTest, SceneCopyOfALiveInstanceIsDestroyedUnstarted) {
    Probe& first = Probe::Instance();
    t.RunFrames(1);
    t.rt().LoadScene("WithProbe");
    t.RunFrames(2);

    EXPECT_EQ(&Probe::Instance(), &first);
    EXPECT_EQ(t.rt().FindObject("SceneProbe"), nullptr);
    EXPECT_EQ(t.rt().FindObjectsOfType<Probe>().size(), 1u);
    EXPECT_EQ(Probe::starts, 1);  // the copy never started its work
}

TEST_F(PersistentSingletonTest, InstanceFoundBeforeItsCreationStepDoesNotSurviveSceneChanges) {
    // A builder that reads Instance while its own scene is built finds the scene's object
    // before that object's creation step has run.
    Probe* found = nullptr;
    t.rt().RegisterScene("LooksUp", [&found](hr::Scene& s) {
        s.CreateObject("Early").AddComponent<Probe>();
        found = &Probe::Instance();
    });
    t.rt().LoadScene("LooksUp");
    t.RunFrames(1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->gameObject().name(), "Early");
    EXPECT_EQ(Probe::Existing(), found);                            // registered
    EXPECT_EQ(found->gameObject().scene(), &t.rt().ActiveScene());  // not a survivor

    t.rt().LoadScene("Other");
    t.RunFrames(1);
    EXPECT_EQ(Probe::Existing(), nullptr);
    EXPECT_EQ(Probe::Instance().gameObject().name(), "");  // a fresh one
}

TEST_F(PersistentSingletonTest, InstanceRemovedAtOnceIsRemadeOnNextRead) {
    Probe& first = Probe::Instance();
    t.RunFrames(1);
    t.rt().DestroyImmediate(first.gameObject());
    EXPECT_EQ(Probe::Existing(), nullptr);
    Probe& second = Probe::Instance();
    t.RunFrames(1);
    EXPECT_EQ(Probe::Existing(), &second);
    EXPECT_EQ(Probe::starts, 2);
}

}  // namespace
