// Scenes: the build list, switching (immediately and asynchronously), survivors, finding.
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

namespace {

using hrtest::Recorder;

// Two scenes: "One" (R1 with child C1, R2) and "Two" (R3); a survivor made in the first frame.
class Scenes : public ::testing::Test {
  protected:
    Scenes() : t(nlohmann::json{{"runtime", {{"sceneLoadSeconds", 0.25}}}}) {
        t.rt().RegisterScene("One", [this](hr::Scene& s) {
            hr::GameObject& r1 = s.CreateObject("R1");
            r1.AddComponent<Recorder>(j, "r1");
            r1.CreateChild("C1").AddComponent<Recorder>(j, "c1");
            s.CreateObject("R2").AddComponent<Recorder>(j, "r2");
        });
        t.rt().RegisterScene(
            "Two", [this](hr::Scene& s) { s.CreateObject("R3").AddComponent<Recorder>(j, "r3"); });
    }
    void LoadOne() {
        t.rt().LoadScene("One");
        t.RunFrames(1);
        j.Clear();
    }
    hrtest::Journal j;
    hrtest::TestRuntime t;
};

TEST_F(Scenes, BuildListNamesAndIndexes) {
    EXPECT_EQ(t.rt().SceneCountInBuild(), 2);
    EXPECT_EQ(t.rt().SceneIndex("Two"), 1);
    EXPECT_EQ(t.rt().SceneIndex("Three"), -1);
    EXPECT_EQ(t.rt().ActiveScene().name(), "");
    ASSERT_TRUE(t.rt().LoadScene(1));
    EXPECT_EQ(t.rt().ActiveScene().name(), "") << "the switch waits for the next frame";
    t.RunFrames(1);
    EXPECT_EQ(t.rt().ActiveScene().name(), "Two");
    EXPECT_EQ(t.rt().ActiveScene().buildIndex(), 1);
    EXPECT_TRUE(t.log().Contains("Scene 'Two' loaded"));
}

// The old scene ends first; the new one wakes in hierarchy order, each component's enable
// notice right after its creation step, and starts before its first update, all in one frame.
TEST_F(Scenes, SwitchOrder) {
    t.rt().LoadScene("One");
    t.RunFrames(1);
    EXPECT_EQ(j.Text(),
              "r1.Awake r1.OnEnable c1.Awake c1.OnEnable r2.Awake r2.OnEnable r1.Start c1.Start "
              "r2.Start r1.Update c1.Update r2.Update");
    j.Clear();
    t.rt().LoadScene("Two");
    t.RunFrames(1);
    EXPECT_EQ(j.Text(),
              "r2.OnDisable r2.OnDestroy r1.OnDisable c1.OnDisable r1.OnDestroy c1.OnDestroy "
              "r3.Awake r3.OnEnable r3.Start r3.Update");
    EXPECT_EQ(t.rt().FindObject("R1"), nullptr);
}

TEST_F(Scenes, SurvivorsStayWithTheirRoutines) {
    LoadOne();
    hr::GameObject* c1 = t.rt().FindObject("R1/C1");
    ASSERT_NE(c1, nullptr);
    Recorder& c = *c1->GetComponent<Recorder>();
    struct Tick {
        static hr::Routine Run(int& ticks) {
            for (;;) {
                co_await hr::NextFrame();
                ++ticks;
            }
        }
    };
    int ticks = 0;
    c.StartRoutine(Tick::Run(ticks));
    hr::DontDestroyOnLoad(*c1);  // takes the whole root R1 along
    hr::Handle<hr::GameObject> kept(c1);
    t.rt().LoadScene("Two");
    t.RunFrames(2);
    EXPECT_TRUE(kept);
    EXPECT_EQ(kept->scene(), &t.rt().Survivors());
    EXPECT_EQ(t.rt().FindObject("R1/C1"), c1);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(j.Text(),
              "r2.OnDisable r2.OnDestroy r3.Awake r3.OnEnable r3.Start r1.Update c1.Update "
              "r3.Update r1.Update c1.Update r3.Update");
}

// An unknown scene is an error line, and nothing changes.
struct BadLoad {
    const char* name;
    std::function<bool(hr::Runtime&)> load;  // true when the call reported success
    const char* error;
    friend void PrintTo(const BadLoad& c, std::ostream* os) { *os << c.name; }
};

class UnknownScene : public Scenes, public ::testing::WithParamInterface<BadLoad> {};

TEST_P(UnknownScene, ErrorLineAndNoChange) {
    LoadOne();
    EXPECT_FALSE(GetParam().load(t.rt()));
    t.RunFrames(2);
    EXPECT_EQ(t.log().Count(GetParam().error), 1);
    EXPECT_EQ(t.rt().ActiveScene().name(), "One");
    EXPECT_EQ(j.Text(), "r1.Update c1.Update r2.Update r1.Update c1.Update r2.Update");
}

INSTANTIATE_TEST_SUITE_P(
    Loads, UnknownScene,
    ::testing::Values(
        BadLoad{"ByName", [](hr::Runtime& rt) { return rt.LoadScene("Three"); },
                "Scene 'Three' couldn't be loaded because it is not in the build list"},
        BadLoad{"ByIndex", [](hr::Runtime& rt) { return rt.LoadScene(2); },
                "Scene with build index 2 couldn't be loaded"},
        BadLoad{"ByNegativeIndex", [](hr::Runtime& rt) { return rt.LoadScene(-1); },
                "Scene with build index -1 couldn't be loaded"},
        BadLoad{"AsyncByName", [](hr::Runtime& rt) { return rt.LoadSceneAsync("") != nullptr; },
                "Scene '' couldn't be loaded"},
        BadLoad{"AsyncByIndex", [](hr::Runtime& rt) { return rt.LoadSceneAsync(9) != nullptr; },
                "Scene with build index 9 couldn't be loaded"}),
    [](const auto& info) { return std::string(info.param.name); });

// Progress rises from 0 towards 1 while the old scene runs on; the switch happens when the
// load is done, and a routine awaiting the load goes on after it.
TEST_F(Scenes, AsyncLoadReportsProgressThenSwitches) {
    LoadOne();
    class Waiter : public hr::Component {
      public:
        std::string sceneAfter;
        hr::Routine Await(std::shared_ptr<hr::AsyncOperation> op) {
            co_await op;
            sceneAfter = runtime().ActiveScene().name();
        }
    };
    hr::GameObject& keeper = t.rt().CreateObject("Keeper");
    hr::DontDestroyOnLoad(keeper);
    Waiter& w = keeper.AddComponent<Waiter>();
    const std::shared_ptr<hr::AsyncOperation> op = t.rt().LoadSceneAsync("Two");
    ASSERT_NE(op, nullptr);
    w.StartRoutine(w.Await(op));
    std::vector<double> progress;
    int frames = 0;
    while (!op->isDone() && frames < 60) {
        EXPECT_EQ(t.rt().ActiveScene().name(), "One");
        t.RunFrames(1);
        ++frames;
        progress.push_back(op->progress());
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(frames, 15) << "0.25 s of real time at 60 frames a second";
    EXPECT_EQ(progress.back(), 1.0);
    for (size_t i = 0; i + 1 < progress.size(); ++i) {
        EXPECT_GT(progress[i], 0.0);
        EXPECT_LT(progress[i], 1.0);
        EXPECT_LT(progress[i], progress[i + 1]);
    }
    EXPECT_EQ(t.rt().ActiveScene().name(), "Two");
    EXPECT_EQ(w.sceneAfter, "Two");
}

// A scene whose creation step asks for the next scene still runs one frame of its own: the
// load waits for the next frame, as every load does.
TEST_F(Scenes, LoadAskedForDuringASwitchWaitsAFrame) {
    t.rt().RegisterScene("Boot", [this](hr::Scene& s) {
        Recorder& b = s.CreateObject("B").AddComponent<Recorder>(j, "b");
        b.onAwake = [](Recorder& r) { r.runtime().LoadScene("Two"); };
    });
    t.rt().LoadScene("Boot");
    t.RunFrames(1);
    EXPECT_EQ(t.rt().ActiveScene().name(), "Boot");
    t.RunFrames(1);
    EXPECT_EQ(t.rt().ActiveScene().name(), "Two");
    EXPECT_EQ(j.Text(),
              "b.Awake b.OnEnable b.Start b.Update b.OnDisable b.OnDestroy r3.Awake r3.OnEnable "
              "r3.Start r3.Update");
}

// A builder may mark objects to survive; they wake with the scene and outlive it.
TEST_F(Scenes, SurvivorMadeByABuilderWakes) {
    t.rt().RegisterScene("WithSurvivor", [this](hr::Scene& s) {
        hr::GameObject& keep = s.CreateObject("Keep");
        keep.AddComponent<Recorder>(j, "k");
        hr::DontDestroyOnLoad(keep);
        s.CreateObject("Local").AddComponent<Recorder>(j, "l");
    });
    t.rt().LoadScene("WithSurvivor");
    t.RunFrames(1);
    t.rt().LoadScene("Two");
    t.RunFrames(1);
    EXPECT_EQ(j.Text(),
              "l.Awake l.OnEnable k.Awake k.OnEnable l.Start k.Start l.Update k.Update "
              "l.OnDisable l.OnDestroy r3.Awake r3.OnEnable r3.Start k.Update r3.Update");
}

// The routines and delayed calls of a scene's components end with the scene.
TEST_F(Scenes, SwitchStopsTheOldScenesRoutinesAndDelayedCalls) {
    LoadOne();
    struct Forever {
        static hr::Routine Run() {
            for (;;)
                co_await hr::WaitForSeconds(100);
        }
    };
    int calls = 0;
    for (const char* path : {"R1", "R1/C1", "R2"}) {
        auto* r = t.rt().FindObject(path)->GetComponent<Recorder>();
        r->StartRoutine(Forever::Run());
        r->InvokeRepeating([&] { ++calls; }, 0.5, 0.5);
    }
    EXPECT_EQ(t.rt().RoutineCount(), 3);
    t.rt().LoadScene("Two");
    t.RunSeconds(2);
    EXPECT_EQ(t.rt().RoutineCount(), 0);
    EXPECT_EQ(calls, 0);
}

TEST_F(Scenes, FindObjectOfTypeSeesActiveObjectsOfBothScenes) {
    LoadOne();
    struct Marker : hr::Component {};
    hr::GameObject& hidden = t.rt().CreateObject("Hidden");
    hidden.AddComponent<Marker>();
    hidden.SetActive(false);
    EXPECT_EQ(hr::FindObjectOfType<Marker>(), nullptr);
    hr::GameObject& kept = t.rt().CreateObject("Kept");
    Marker& m = kept.AddComponent<Marker>();
    hr::DontDestroyOnLoad(kept);
    EXPECT_EQ(hr::FindObjectOfType<Marker>(), &m);
    EXPECT_EQ(t.rt().FindObjectsOfType<Recorder>().size(), 3u);
    t.rt().FindObject("R1")->SetActive(false);
    EXPECT_EQ(t.rt().FindObjectsOfType<Recorder>().size(), 1u);
}

// Automation paths: '/'-joined names from a root of either scene; a bare name is the first
// object of that name, active ones first.
TEST_F(Scenes, FindObjectPaths) {
    LoadOne();
    hr::GameObject& r1 = *t.rt().FindObject("R1");
    hr::GameObject& dup = r1.CreateChild("Twin");
    dup.SetActive(false);
    hr::GameObject& twin = t.rt().FindObject("R2")->CreateChild("Twin");
    hr::GameObject& kept = t.rt().CreateObject("Kept");
    hr::GameObject& deep = kept.CreateChild("Deep");
    hr::DontDestroyOnLoad(kept);
    const struct {
        const char* path;
        hr::GameObject* want;
    } cases[] = {
        {"R1/C1", r1.Child(0)}, {"Twin", &twin},      {"R1/Twin", &dup}, {"Kept/Deep", &deep},
        {"Deep", &deep},        {"R1/Nope", nullptr}, {"", nullptr},     {"C1/R1", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.rt().FindObject(c.path), c.want) << c.path;
    twin.SetActive(false);
    EXPECT_EQ(t.rt().FindObject("Twin"), &dup) << "no active one: the first inactive one";
}

}  // namespace
