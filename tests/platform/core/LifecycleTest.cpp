// The order in which components hear of their creation, activation, frames and end.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <tuple>

#include "Recorder.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

namespace {

using hrtest::Recorder;

// A small world: objects by name, recorders on them, actions on given frames.
class Stage {
  public:
    Stage() {
        // The driver is created before the objects of a case, and the expected texts rely on its
        // Update coming first: an action given to At acts before the other components update in
        // that frame.
        driver_ = &t.rt().CreateObject("Driver").AddComponent<hrtest::Driver>();
        journal.Attach(t.rt());
        // Registered before a case can add hooks of its own, and for every stage, so that AtStep
        // can aim at any of them.
        for (hr::FixedStepStage stage :
             {hr::FixedStepStage::Physics, hr::FixedStepStage::AfterPhysics,
              hr::FixedStepStage::Contacts})
            t.rt().AddHook(stage, [this, stage](double) { RunStepActions(stage); });
    }
    hrtest::Journal journal;  // outlives the runtime, which reports to it as it ends
    hrtest::TestRuntime t;

    hr::GameObject& Root(const std::string& name, bool active = true) {
        // The object exists before its recorders do, so switching it off here leaves nothing in
        // the journal.
        return Keep(name, t.rt().CreateObject(name), active);
    }
    hr::GameObject& Child(const std::string& parent, const std::string& name, bool active = true) {
        return Keep(name, O(parent).CreateChild(name), active);
    }
    // On an active object Awake and OnEnable have already run when this returns. A case that needs
    // its own onAwake must therefore add the recorder to an inactive object and activate it
    // afterwards.
    Recorder& Rec(const std::string& object, const std::string& name) {
        return O(object).AddComponent<Recorder>(journal, name);
    }
    // Throws for a name never created and also for an object already gone; use Alive to ask about
    // the latter.
    hr::GameObject& O(const std::string& name) { return objects_.at(name).Ref(); }
    bool Alive(const std::string& name) const { return static_cast<bool>(objects_.at(name)); }
    /// Runs `action` in the Update step of frame `frame` (frames count from 1).
    void At(std::int64_t frame, std::function<void()> action) {
        driver_->at[frame].push_back(std::move(action));
    }
    /// Runs `action` at `stage` of fixed step `step` (from 1) of frame `frame`.
    void AtStep(std::int64_t frame, int step, hr::FixedStepStage stage,
                std::function<void()> action) {
        stepActions_[{frame, step, stage}].push_back(std::move(action));
    }
    /// Writes "<name>.alive" or "<name>.gone" to the journal.
    void NoteAlive(const std::string& name) {
        journal.Add(name + (Alive(name) ? ".alive" : ".gone"));
    }

  private:
    // Keeps a handle and not a reference, so a name can still be asked about after its object is
    // destroyed.
    hr::GameObject& Keep(const std::string& name, hr::GameObject& o, bool active) {
        o.SetActive(active);
        objects_[name] = hr::Handle<hr::GameObject>(&o);
        return o;
    }
    void RunStepActions(hr::FixedStepStage stage) {
        const std::int64_t frame = hr::Time::FrameCount();
        if (stage == hr::FixedStepStage::Physics) {
            // Physics is the first stage of a step, so only it moves the counter and the later
            // stages reuse the number. With two steps in frame 5 it gives 1, as the frame is new,
            // and then 2.
            step_ = frame == stepFrame_ ? step_ + 1 : 1;
            stepFrame_ = frame;
        }
        // Looks the key up with find, since most steps have no action and indexing would add an
        // empty entry for each.
        if (auto it = stepActions_.find({frame, step_, stage}); it != stepActions_.end())
            for (const auto& action : it->second)
                action();
    }
    // Owned by the runtime; the cases leave the Driver object alone, so the pointer lasts as long
    // as the stage.
    hrtest::Driver* driver_;
    std::map<std::string, hr::Handle<hr::GameObject>> objects_;
    std::map<std::tuple<std::int64_t, int, hr::FixedStepStage>, std::vector<std::function<void()>>>
        stepActions_;
    std::int64_t stepFrame_ = 0;
    int step_ = 0;
};

struct LifeCase {
    const char* name;
    std::function<void(Stage&)> act;  // before frame 1
    int frames;
    // The journal as text, where each bar marks the start of a frame. What stands before the first
    // bar happened during setup, so a case of three frames has three bars, even when nothing
    // follows one.
    const char* want;
    // GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes
    // of the struct.
    friend void PrintTo(const LifeCase& c, std::ostream* os) { *os << c.name; }
};

// Both tables of cases, the plain ones and the fixed step ones, run through this one fixture.
class Lifecycle : public ::testing::TestWithParam<LifeCase> {};

TEST_P(Lifecycle, Order) {
    Stage s;
    GetParam().act(s);
    s.t.RunFrames(GetParam().frames);
    EXPECT_EQ(s.journal.Text(), GetParam().want);
    // An exception in a callback or an action is logged and does not stop the run, so without this
    // check a broken case could pass on its text alone.
    EXPECT_EQ(s.t.log().CountLevel(hr::LogLevel::Error), 0);
}

const LifeCase kLifeCases[] = {
    {"AddedToActiveObject",
     [](Stage& s) {
         // Creation wakes and enables at once, but Start waits for the first frame.
         s.Root("A");
         s.Rec("A", "a");
     },
     2, "a.Awake a.OnEnable | a.Start a.Update | a.Update"},
    {"AddedToInactiveObjectWakesWhenActivated",
     [](Stage& s) {
         s.Root("A", false);
         s.Rec("A", "a");
         // The action runs in the Update step of frame 2, after that frame's Starts, so the
         // component wakes there and first starts and updates in frame 3.
         s.At(2, [&s] { s.O("A").SetActive(true); });
     },
     3, "| | a.Awake a.OnEnable | a.Start a.Update"},
    {"ChildOfInactiveParentWakesWithParent",
     [](Stage& s) {
         s.Root("P", false);
         s.Child("P", "C");
         s.Rec("C", "c");
         // C's own flag was on all along; its parent alone held it back, so switching P on is
         // enough to wake it.
         s.At(1, [&s] { s.O("P").SetActive(true); });
     },
     2, "| c.Awake c.OnEnable | c.Start c.Update"},
    // The inactive child D is never woken; reactivation gives no second Awake or Start.
    {"DeactivateParentThenReactivate",
     [](Stage& s) {
         s.Root("P");
         s.Rec("P", "p");
         s.Child("P", "C");
         s.Rec("C", "c");
         s.Child("P", "D", false);
         s.Rec("D", "d");
         // Frame 1 has already run the Starts but not yet the updates of P and C, so the journal
         // shows Start, then OnDisable, and no Update.
         s.At(1, [&s] { s.O("P").SetActive(false); });
         // The driver acts before P and C take their turn, so both still update in the frame that
         // brings them back.
         s.At(2, [&s] { s.O("P").SetActive(true); });
     },
     2,
     "p.Awake p.OnEnable c.Awake c.OnEnable | p.Start c.Start p.OnDisable c.OnDisable | "
     "p.OnEnable c.OnEnable p.Update c.Update"},
    // Destroy is deferred: the object still updates and reads alive until the frame ends.
    {"DestroyDuringUpdate",
     [](Stage& s) {
         s.Root("A");
         s.Rec("A", "a");
         s.At(2, [&s] {
             hr::Destroy(s.O("A"));
             s.NoteAlive("A");
         });
         s.At(3, [&s] { s.NoteAlive("A"); });
     },
     3,
     "a.Awake a.OnEnable | a.Start a.Update | A.alive a.Update a.OnDisable a.OnDestroy | "
     "A.gone"},
    // Every active descendant is disabled, every awakened one destroyed; D never woke.
    {"DestroyParentWithChildren",
     [](Stage& s) {
         s.Root("P");
         s.Rec("P", "p");
         s.Child("P", "C");
         s.Rec("C", "c");
         s.Child("C", "D", false);
         s.Rec("D", "d");
         // D is destroyed with its parent but never woke, so it gets neither OnDisable nor
         // OnDestroy; NoteAlive in the next frame is what proves it gone.
         s.At(1, [&s] { hr::Destroy(s.O("P")); });
         s.At(2, [&s] {
             s.NoteAlive("C");
             s.NoteAlive("D");
         });
     },
     2,
     "p.Awake p.OnEnable c.Awake c.OnEnable | p.Start c.Start p.Update c.Update p.OnDisable "
     "c.OnDisable p.OnDestroy c.OnDestroy | C.gone D.gone"},
    {"DestroyOneComponentKeepsTheObject",
     [](Stage& s) {
         s.Root("A");
         Recorder& a = s.Rec("A", "a");
         s.Rec("A", "b");
         // The action of frame 2 asks about the component after its end, which a handle can answer
         // and a reference could not.
         hr::Handle<Recorder> ha(&a);
         s.At(1, [ha] { hr::Destroy(*ha); });
         s.At(2, [&s, ha] {
             s.journal.Add(ha ? "a.alive" : "a.gone");
             s.NoteAlive("A");
         });
     },
     2,
     "a.Awake a.OnEnable b.Awake b.OnEnable | a.Start b.Start a.Update b.Update a.OnDisable "
     "a.OnDestroy | a.gone A.alive b.Update"},
    {"ComponentAddedDuringUpdateStartsNextFrame",
     [](Stage& s) {
         s.Root("A");
         // Added after the Starts of frame 1, so b wakes at once but waits for frame 2 to start.
         s.At(1, [&s] { s.Rec("A", "b"); });
     },
     2, "| b.Awake b.OnEnable | b.Start b.Update"},
    {"DisabledComponentWakesButWaitsForEnable",
     [](Stage& s) {
         s.Root("A", false);
         Recorder& a = s.Rec("A", "a");
         // Disabled before the object is ever activated: Awake depends on the object alone, while
         // OnEnable and Start also need the component to be enabled.
         a.SetEnabled(false);
         s.O("A").SetActive(true);
         s.At(2, [&a] { a.SetEnabled(true); });
     },
     3, "a.Awake | | a.OnEnable | a.Start a.Update"},
    {"ReparentUnderInactiveAndBack",
     [](Stage& s) {
         s.Root("A");
         s.Rec("A", "a");
         s.Root("Off", false);
         // Moving under an inactive parent counts as a deactivation, so a is disabled before its
         // Update of frame 1. Moving back to the root in frame 2 enables it without a second
         // Start.
         s.At(1, [&s] { s.O("A").SetParent(&s.O("Off")); });
         s.At(2, [&s] { s.O("A").SetParent(nullptr); });
     },
     2, "a.Awake a.OnEnable | a.Start a.OnDisable | a.OnEnable a.Update"},
    {"ReparentNeverWokenObjectUnderActive",
     [](Stage& s) {
         s.Root("Off", false);
         s.Child("Off", "X");
         s.Rec("X", "x");
         s.Root("On");
         // X has never been active in the hierarchy, so the move is its first activation and
         // brings Awake as well as OnEnable.
         s.At(1, [&s] { s.O("X").SetParent(&s.O("On")); });
     },
     2, "| x.Awake x.OnEnable | x.Start x.Update"},
    // A creation step that deactivates its own object: the object's later components and
    // children wait for the next activation.
    {"AwakeDeactivatingItsObject",
     [](Stage& s) {
         s.Root("A", false);
         Recorder& a = s.Rec("A", "a");
         // Must be set while A is inactive, or Awake would already be over. After it a is not
         // enabled, and b and c are not even woken.
         a.onAwake = [](Recorder& r) { r.gameObject().SetActive(false); };
         s.Rec("A", "b");
         s.Child("A", "C");
         s.Rec("C", "c");
         s.O("A").SetActive(true);
     },
     1, "a.Awake |"},
};

// The generated names become part of the test names, so they must be unique within the table and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Lifecycle, ::testing::ValuesIn(kLifeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Fixed steps: one a frame at time scale 1 (the step is 1/60 s, as the frame), two at 2.
Recorder& Stepping(Stage& s, const std::string& object, const std::string& name) {
    Recorder& r = s.Rec(object, name);
    // Makes the recorder report its FixedUpdate too; the plain cases leave this off, so their
    // texts show no fixed steps.
    r.fixedSteps = true;
    return r;
}

const LifeCase kFixedStepCases[] = {
    {"StartBeforeTheFirstFixedStep",
     [](Stage& s) {
         s.Root("A");
         // The first fixed step comes before Update in a frame, and Start must come before both.
         Stepping(s, "A", "a");
     },
     1, "a.Awake a.OnEnable | a.Start a.FixedUpdate a.Update"},
    {"AddedDuringAStepStartsBeforeTheNext",
     [](Stage& s) {
         // Scale 2 gives the frame two steps. b is added during the first, so it must start before
         // the second, the only one it takes part in.
         hr::Time::SetTimeScale(2);
         s.Root("A");
         s.AtStep(1, 1, hr::FixedStepStage::Physics, [&s] { Stepping(s, "A", "b"); });
     },
     1, "| b.Awake b.OnEnable b.Start b.FixedUpdate b.Update"},
    {"EnabledByAStartStartsInTheSamePass",
     [](Stage& s) {
         s.Root("A");
         // b is added while the Starts are being run. The pass must pick it up as well, or b would
         // miss the fixed step that follows.
         s.Rec("A", "a").onStart = [&s](Recorder&) { Stepping(s, "A", "b"); };
     },
     1,
     "a.Awake a.OnEnable | a.Start b.Awake b.OnEnable b.Start b.FixedUpdate a.Update "
     "b.Update"},
    // The second step and the frame's Update no longer see the destroyed object.
    {"DestroyedInAStepIsGoneBeforeTheNext",
     [](Stage& s) {
         hr::Time::SetTimeScale(2);
         s.Root("A");
         Stepping(s, "A", "a");
         s.Root("B");
         Stepping(s, "B", "b");
         // Destroyed at the physics stage of step 1, after both FixedUpdates. The removal happens
         // at the end of that step and not of the frame, so step 2 holds b alone.
         s.AtStep(1, 1, hr::FixedStepStage::Physics, [&s] { hr::Destroy(s.O("A")); });
     },
     1,
     "a.Awake a.OnEnable b.Awake b.OnEnable | a.Start b.Start a.FixedUpdate b.FixedUpdate "
     "a.OnDisable a.OnDestroy b.FixedUpdate b.Update"},
    // A contact callback's removal: pending for the later callbacks of that step, done after.
    {"DestroyedByAContactCallbackIsGoneBeforeTheNextStep",
     [](Stage& s) {
         hr::Time::SetTimeScale(2);
         s.Root("A");
         hr::Handle<Recorder> a(&Stepping(s, "A", "a"));
         s.Root("B");
         Stepping(s, "B", "b");
         s.AtStep(1, 1, hr::FixedStepStage::Contacts, [&s, a] {
             hr::Destroy(*a);
             // Only the component was destroyed, so it reads as pending while its object A does
             // not; both are asked before the removal is carried out.
             s.journal.Add(s.t.rt().DestroyPending(*a) ? "a.pending" : "a.live");
             s.journal.Add(s.t.rt().DestroyPending(s.O("A")) ? "A.pending" : "A.live");
         });
     },
     1,
     "a.Awake a.OnEnable b.Awake b.OnEnable | a.Start b.Start a.FixedUpdate b.FixedUpdate "
     "a.pending A.live a.OnDisable a.OnDestroy b.FixedUpdate b.Update"},
    {"StagesRunInTheirDeclaredOrder",
     [](Stage& s) {
         s.Root("A");
         Stepping(s, "A", "a");
         // Registered in the reverse of the order expected, so the text shows that the stage
         // decides and not the order of registration.
         for (auto [stage, name] : {std::pair{hr::FixedStepStage::Contacts, "contacts"},
                                    std::pair{hr::FixedStepStage::AfterPhysics, "afterPhysics"},
                                    std::pair{hr::FixedStepStage::Physics, "physics"}})
             s.t.rt().AddHook(stage,
                              [&s, name = std::string(name)](double) { s.journal.Add(name); });
     },
     1, "a.Awake a.OnEnable | a.Start a.FixedUpdate physics afterPhysics contacts a.Update"},
    {"TimeScaleZeroMakesNoSteps",
     [](Stage& s) {
         // With no game time passing no fixed step comes due, yet Start and Update still run in
         // every frame.
         hr::Time::SetTimeScale(0);
         s.Root("A");
         Stepping(s, "A", "a");
     },
     2, "a.Awake a.OnEnable | a.Start a.Update | a.Update"},
    {"TimeScaleTwoMakesTwoStepsAFrame",
     [](Stage& s) {
         hr::Time::SetTimeScale(2);
         s.Root("A");
         Stepping(s, "A", "a");
     },
     1, "a.Awake a.OnEnable | a.Start a.FixedUpdate a.FixedUpdate a.Update"},
};

INSTANTIATE_TEST_SUITE_P(FixedSteps, Lifecycle, ::testing::ValuesIn(kFixedStepCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct StepLengthCase {
    const char* name;
    nlohmann::json setting;  // physics.fixedStepSeconds
    double timeScale;
    // Steps counted over 60 frames. A step of 0.02 s at half speed gives 0.5 / 0.02 = 25; the
    // capped case gives 60 times the limit per frame.
    int wantPerSecond;
    // A refused setting logs one error and the runtime steps 60 times a second, as with 1/60 s.
    int wantErrors;
    friend void PrintTo(const StepLengthCase& c, std::ostream* os) { *os << c.name; }
};

class StepLength : public ::testing::TestWithParam<StepLengthCase> {};

TEST_P(StepLength, StepsFollowTheScaledClock) {
    const StepLengthCase& c = GetParam();
    hrtest::TestRuntime t(nlohmann::json{{"physics", {{"fixedStepSeconds", c.setting}}}});
    struct Counter : hr::Component {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    Counter& counter = t.rt().CreateObject("A").AddComponent<Counter>();
    t.RunFrames(1);
    // The first frame starts the component at the normal scale; its steps are dropped so that only
    // the second at the case's scale is counted.
    counter.steps = 0;
    hr::Time::SetTimeScale(c.timeScale);
    t.RunSeconds(1);
    EXPECT_EQ(counter.steps, c.wantPerSecond);
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), c.wantErrors);
    if (c.wantErrors) {
        EXPECT_EQ(t.log().Count("physics.fixedStepSeconds"), 1);
    }
}

// A frame does at most kMaxFixedSteps and drops the rest, so a huge scale costs no more.
const StepLengthCase kStepLengthCases[] = {
    {"Shipped", 1.0 / 60, 1, 60, 0},
    {"FiftyASecond", 0.02, 1, 50, 0},
    {"HalfSpeed", 0.02, 0.5, 25, 0},
    {"Stopped", 0.02, 0, 0, 0},
    {"HugeScaleIsCapped", 0.02, 1e13, 60 * hr::Runtime::kMaxFixedSteps, 0},
    {"ZeroIsRefused", 0, 1, 60, 1},
    {"NegativeIsRefused", -0.5, 1, 60, 1},
};

INSTANTIATE_TEST_SUITE_P(Settings, StepLength, ::testing::ValuesIn(kStepLengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 0.025 s steps under 1/60 s frames: the fraction is what the game clock owes the next step.
TEST(StepLength, InterpolationFractionIsWhatTheClockOwesTheNextStep) {
    hrtest::TestRuntime t(nlohmann::json{{"physics", {{"fixedStepSeconds", 0.025}}}});
    // In frames of 1/60 s, the first owes 2/3 of a step; the second reaches 4/3, makes one step
    // and owes 1/3; the third comes out even; the fourth begins the cycle again.
    const double want[] = {2.0 / 3, 1.0 / 3, 0, 2.0 / 3};
    for (double w : want) {
        t.RunFrames(1);
        // Compared with a tolerance because 1/60 and 0.025 have no exact binary form.
        EXPECT_NEAR(t.rt().clock().FixedStepFraction(), w, 1e-9);
    }
    hr::Time::SetTimeScale(0);
    t.RunFrames(3);
    EXPECT_NEAR(t.rt().clock().FixedStepFraction(), 2.0 / 3, 1e-9)
        << "a stopped clock owes nothing more";
}

// Within one frame: input, the controls, fixed steps, Start, Update, routines, delayed calls,
// LateUpdate, tweens, draw, then the destroys.
TEST(Frame, StepOrder) {
    hrtest::Journal j;
    hrtest::TestRuntime t;
    hr::Runtime& rt = t.rt();
    // Step and frame of equal length give exactly one fixed step in the measured frame, so each
    // entry appears once.
    rt.clock().fixedDeltaTime = rt.clock().frameSeconds;  // one fixed step a frame
    rt.AddHook(hr::FramePhase::Input, [&](double) { j.Add("input"); });
    rt.AddHook(hr::FramePhase::Controls, [&](double) { j.Add("controls"); });
    rt.AddHook(hr::FixedStepStage::Physics, [&](double) { j.Add("fixedHook"); });
    rt.AddHook(hr::FramePhase::Tweens, [&](double) { j.Add("tweens"); });
    rt.AddHook(hr::FramePhase::Draw, [&](double) { j.Add("draw"); });
    Recorder& a = rt.CreateObject("A").AddComponent<Recorder>(j, "a");
    // Makes the recorder report FixedUpdate and LateUpdate as well, which the expected text needs.
    a.everyStep = true;
    struct Steps {
        // Takes the journal as a parameter because the coroutine keeps its parameters in its own
        // frame, whereas a lambda's captures would live in the lambda object.
        static hr::Routine Routine(hrtest::Journal& j) {
            for (;;) {
                // Waits before the first entry, so each resumption writes exactly one. The loop
                // has no end of its own and runs until its component is destroyed.
                co_await hr::NextFrame();
                j.Add("routine");
            }
        }
    };
    a.StartRoutine(Steps::Routine(j));
    a.InvokeRepeating([&] { j.Add("invoke"); }, 0, 1.0 / 60);
    rt.RunFrames(1);
    // Drops the first frame, which also holds the Start and the beginning of the routine, so that
    // the text covers one ordinary frame.
    j.Clear();
    // Asked for before the frame, yet the component goes through all of it; the end comes only
    // after draw.
    hr::Destroy(a);
    rt.RunFrames(1);
    EXPECT_EQ(j.Text(),
              "input controls a.FixedUpdate fixedHook a.Update routine invoke a.LateUpdate tweens "
              "draw a.OnDisable a.OnDestroy");
}

// The controls are gathered in the scene switched to in this frame, once its objects are
// awake and enabled, and before its first fixed step.
TEST(Frame, TheControlsComeAfterTheSceneSwitchAndBeforeTheFixedSteps) {
    hrtest::Journal j;
    hrtest::TestRuntime t;
    hr::Runtime& rt = t.rt();
    rt.clock().fixedDeltaTime = rt.clock().frameSeconds;
    rt.RegisterScene("Yard", [&](hr::Scene& scene) {
        scene.CreateObject("B").AddComponent<Recorder>(j, "b").fixedSteps = true;
    });
    rt.AddHook(hr::FramePhase::Input, [&](double) { j.Add("input"); });
    // Writes the name of the active scene, so the text shows that the switch was already made when
    // the controls ran.
    rt.AddHook(hr::FramePhase::Controls,
               [&](double) { j.Add("controls(" + rt.ActiveScene().name() + ")"); });
    rt.AddHook(hr::FixedStepStage::Physics, [&](double) { j.Add("fixedHook"); });
    // Only requests the scene: the journal has "input" before b wakes, so the switch takes place
    // inside the next frame.
    rt.LoadScene("Yard");
    rt.RunFrames(1);
    EXPECT_EQ(j.Text(),
              "input b.Awake b.OnEnable controls(Yard) b.Start b.FixedUpdate fixedHook b.Update");
}

TEST(Handles, ReadEmptyOnceTheTargetIsGone) {
    hrtest::Journal j;
    hrtest::TestRuntime t;
    hr::GameObject& o = t.rt().CreateObject("A");
    hr::Handle<hr::GameObject> ho(&o);
    hr::Handle<Recorder> hc(&o.AddComponent<Recorder>(j, "a"));
    // A handle to the base type made from one to the derived type must follow the same target and
    // empty together with it.
    const hr::Handle<hr::Component> base = hc;
    hr::Destroy(o);
    EXPECT_TRUE(ho && hc && base) << "destroy waits for the end of the frame";
    t.RunFrames(1);
    EXPECT_FALSE(ho);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(base);
    EXPECT_EQ(hc.Get(), nullptr);
    // Access through an empty handle throws, so a stale use shows up as an exception and not as a
    // read of freed memory.
    EXPECT_THROW(hc->Note("x"), hr::EmptyHandleError);
}

// A component destroyed alone whose OnDestroy takes its whole object at once.
TEST(Handles, ComponentWhoseOnDestroyDestroysItsObjectAtOnce) {
    hrtest::Journal j;
    hrtest::TestRuntime t;
    class Takedown : public hr::Component {
      protected:
        // Ends the whole object while the runtime is still busy ending this one component of it.
        void OnDestroy() override { runtime().DestroyImmediate(gameObject()); }
    };
    hr::GameObject& o = t.rt().CreateObject("A");
    Takedown& c = o.AddComponent<Takedown>();
    o.AddComponent<Recorder>(j, "other");
    hr::Handle<hr::GameObject> ho(&o);
    // Deferred, so the other component still starts and updates in the frame and is then disabled
    // and destroyed exactly once.
    hr::Destroy(c);
    t.RunFrames(1);
    EXPECT_FALSE(ho);
    EXPECT_TRUE(t.rt().ActiveScene().roots().empty());
    EXPECT_EQ(
        j.Text(),
        "other.Awake other.OnEnable other.Start other.Update other.OnDisable other.OnDestroy");
}

TEST(Handles, DestroyImmediateEndsAtOnce) {
    hrtest::Journal j;
    hrtest::TestRuntime t;
    hr::GameObject& o = t.rt().CreateObject("A");
    o.AddComponent<Recorder>(j, "a");
    hr::Handle<hr::GameObject> ho(&o);
    // Needs no frame: the handle is empty on return. The component was never started, so its
    // journal goes straight from OnEnable to OnDisable.
    t.rt().DestroyImmediate(o);
    EXPECT_FALSE(ho);
    EXPECT_EQ(j.Text(), "a.Awake a.OnEnable a.OnDisable a.OnDestroy");
    EXPECT_TRUE(t.rt().ActiveScene().roots().empty());
}

// An exception escaping any step is one error line naming the object and the component, and
// the game goes on: the thrower's later frames and the other components still run.
struct ThrowCase {
    const char* name;
    std::function<void(Recorder&)> arm;
    friend void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }
};

class Exceptions : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(Exceptions, OneErrorLineAndTheGameGoesOn) {
    hrtest::Journal j;
    hrtest::TestRuntime t;
    hr::GameObject& parent = t.rt().CreateObject("Parent");
    hr::GameObject& holder = parent.CreateChild("Holder");
    // Kept inactive so that the callback can be armed before Awake runs; activating the holder
    // below sets it off.
    holder.SetActive(false);
    Recorder& thrower = holder.AddComponent<Recorder>(j, "thrower");
    GetParam().arm(thrower);
    int otherUpdates = 0;
    Recorder& other = t.rt().CreateObject("Other").AddComponent<Recorder>(j, "other");
    other.onUpdate = [&](Recorder&) { ++otherUpdates; };
    holder.SetActive(true);
    t.RunFrames(3);
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 1);
    // The line gives the object's full path and the component's type, followed by the text of the
    // exception.
    EXPECT_EQ(t.log().Count("Exception in Parent/Holder (Recorder): boom"), 1);
    EXPECT_EQ(otherUpdates, 3);
    // One failing step does not retire the component, even when that step was Awake or Start.
    EXPECT_NE(j.Text().find("thrower.Update"), std::string::npos);
}

const ThrowCase kThrowCases[] = {
    {"Awake", [](Recorder& r) { r.onAwake = [](Recorder&) { throw std::runtime_error("boom"); }; }},
    {"Start", [](Recorder& r) { r.onStart = [](Recorder&) { throw std::runtime_error("boom"); }; }},
    {"UpdateOnce",
     [](Recorder& r) {
         // The counter lives in the callback and mutable lets it change. Only the first of the
         // three updates throws, which keeps the count at the one error expected.
         r.onUpdate = [n = 0](Recorder&) mutable {
             if (n++ == 0) throw std::runtime_error("boom");
         };
     }},
    {"DelayedCall",
     [](Recorder& r) {
         r.onStart = [](Recorder& self) {
             // Thrown from a delayed call after Start has returned, so the runtime must still know
             // which component the call belongs to.
             self.Invoke([] { throw std::runtime_error("boom"); }, 0);
         };
     }},
};

INSTANTIATE_TEST_SUITE_P(Steps, Exceptions, ::testing::ValuesIn(kThrowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Exceptions, EveryThrowIsItsOwnLineAndNonStandardOnesAreNamedToo) {
    hrtest::Journal j;
    hrtest::TestRuntime t;
    Recorder& r = t.rt().CreateObject("A").AddComponent<Recorder>(j, "a");
    // An int is no std::exception and has no message, so the test looks only for the part of the
    // line that names the object.
    r.onUpdate = [](Recorder&) { throw 42; };
    t.RunFrames(3);
    EXPECT_EQ(t.log().Count("Exception in A (Recorder)"), 3);
}

TEST(Exceptions, HookAndPostedCallAreNamedByWhatTheyAre) {
    hrtest::TestRuntime t;
    t.rt().AddHook(hr::FramePhase::Draw, [](double) { throw std::runtime_error("hook"); });
    t.rt().Post([] { throw std::runtime_error("posted"); });
    t.RunFrames(2);
    // The hook runs and throws in both frames, while a posted call runs once, so the counts are 2
    // and 1.
    EXPECT_EQ(t.log().Count("Exception in a frame hook: hook"), 2);
    EXPECT_EQ(t.log().Count("Exception in a main-thread call: posted"), 1);
}

// Removing a hook from inside a hook must not make the frame skip the hook after it.
TEST(Hooks, RemovingOneInsideTheWalkSkipsNoOther) {
    hrtest::TestRuntime t;
    int first = 0, second = 0;
    int firstId = 0;
    firstId = t.rt().AddHook(hr::FramePhase::Tweens, [&](double) {
        ++first;
        // The lambda holds firstId by reference, because the number is only known once AddHook has
        // returned.
        t.rt().RemoveHook(firstId);
    });
    t.rt().AddHook(hr::FramePhase::Tweens, [&](double) { ++second; });
    t.RunFrames(3);
    EXPECT_EQ(first, 1);
    // Three frames, three calls: the first of them is the frame in which the hook before it
    // removed itself.
    EXPECT_EQ(second, 3);
}

// Pause and resume notices arrive at the next frame, to active and enabled components; while
// paused nothing updates and game time stands still.
TEST(Pause, NoticesAndAFrozenGame) {
    hrtest::Journal j;
    hrtest::TestRuntime t;
    hr::Runtime& rt = t.rt();
    // Attached for the frame bars, which show that the pause notice comes once and that the second
    // paused frame is empty.
    j.Attach(rt);
    rt.CreateObject("A").AddComponent<Recorder>(j, "a");
    hr::GameObject& off = rt.CreateObject("Off");
    off.AddComponent<Recorder>(j, "off");
    off.SetActive(false);
    // Enabled state matters as well as activity: neither this component nor the one on the
    // inactive object may report a notice.
    rt.CreateObject("D").AddComponent<Recorder>(j, "d").SetEnabled(false);
    int posted = 0;
    rt.RunFrames(1);
    j.Clear();
    rt.SetApplicationPaused(true);
    rt.Post([&] { ++posted; });
    // Read after the pause is requested and before any paused frame. Real time must then move on
    // by two frames of 1/60 s while game time keeps this value.
    const double game = rt.clock().gameTime, real = rt.clock().realTime;
    rt.RunFrames(2);
    EXPECT_DOUBLE_EQ(rt.clock().gameTime, game);
    EXPECT_NEAR(rt.clock().realTime, real + 2.0 / 60, 1e-9);
    EXPECT_EQ(posted, 0) << "main-thread calls wait for the game to run";
    rt.SetApplicationPaused(false);
    rt.RunFrames(1);
    // The call posted during the pause is kept, not dropped, and runs in the first frame after it.
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(j.Text(), "| a.Pause | | a.Resume a.Update");
}

// A pause notice that destroys something: it is gone at the end of that frame, pause or not.
TEST(Pause, DestroyFromAPauseNoticeTakesEffectThatFrame) {
    hrtest::Journal j;
    hrtest::TestRuntime t;
    class Closer : public hr::Component {
      protected:
        void OnApplicationPause(bool paused) override {
            if (paused) hr::Destroy(gameObject());
        }
    };
    hr::GameObject& o = t.rt().CreateObject("Popup");
    o.AddComponent<Closer>();
    // Placed after the closer, and it still hears of the pause, because the destroy asked for
    // there waits until the frame ends.
    o.AddComponent<Recorder>(j, "p");
    hr::Handle<hr::GameObject> h(&o);
    // Paused before the first frame, so the recorder neither starts nor updates between waking and
    // its end.
    t.rt().SetApplicationPaused(true);
    t.RunFrames(1);
    EXPECT_FALSE(h);
    EXPECT_EQ(j.Text(), "p.Awake p.OnEnable p.Pause p.OnDisable p.OnDestroy");
}

}  // namespace
