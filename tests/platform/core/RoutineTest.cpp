// Routines (every wait kind, nesting, stopping, failures, teardown), delayed calls and time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

namespace {

// Owns the routines under test; says when it is freed.
class Probe : public hr::Component {
  public:
    explicit Probe(std::vector<std::string>* freed = nullptr) : freed_(freed) {}
    ~Probe() override {
        if (freed_) freed_->push_back("owner freed");
    }
    // Stays at -1 if the routine does not get past its wait, which is what the frozen and the
    // failing cases check for.
    std::int64_t resumedAt = -1;
    int resumed = 0;
    std::function<void(Probe&)> onUpdate;

  protected:
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }

  private:
    // Not owned and may be null, in which case the end goes unnoted. A list given here must
    // outlive the probe, because the destructor writes to it.
    std::vector<std::string>* freed_;
};

// A local of a routine that says when the routine's frame is freed.
struct Sentinel {
    std::vector<std::string>& freed;
    std::string name;
    ~Sentinel() { freed.push_back(name + " freed"); }
};

// Records the frame in which one wait ends. The wait is taken by value so that it lives in the
// coroutine's frame; a reference would point to a temporary that is gone once the lambda that made
// it returns.
template <class W>
hr::Routine Await(Probe& p, W wait) {
    co_await std::move(wait);
    p.resumedAt = hr::Time::FrameCount();
}

hr::Routine Child(double seconds) {
    co_await hr::WaitForSeconds(seconds);
}

hr::Routine Parent(Probe& p) {
    // 0.25 s at 60 frames a second is 15 frames. The frame is read right after the child ends, so
    // a parent that lost a frame on the way back would record 16.
    co_await Child(0.25);
    p.resumedAt = hr::Time::FrameCount();
}

// Tells a finished routine from a stopped one: both leave a note when the sentinel goes, but only
// a finished one raises `resumed`. The probe and the list are held by reference across the wait
// and must outlive the frame, while the name is taken by value.
hr::Routine Hold(Probe& p, std::vector<std::string>& freed, std::string name) {
    Sentinel s{freed, std::move(name)};
    co_await hr::WaitForSeconds(1);
    ++p.resumed;
}

struct WaitCase {
    const char* name;
    std::function<hr::Routine(Probe&)> routine;
    double timeScale;
    std::int64_t wantFrame;  // the frame in which the routine goes on; -1: not in 120 frames
    friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

class Waits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(Waits, ResumeInTheRightFrame) {
    hrtest::TestRuntime t;
    hr::Time::SetTimeScale(GetParam().timeScale);
    Probe& p = t.rt().CreateObject("Holder").AddComponent<Probe>();
    p.StartRoutine(GetParam().routine(p));
    // 120 frames are two seconds of real time, twice the latest frame expected in the table, so a
    // case still at -1 is frozen and not merely late.
    t.RunFrames(120);
    EXPECT_EQ(p.resumedAt, GetParam().wantFrame);
}

bool FromFrame10() {
    return hr::Time::FrameCount() >= 10;
}

// Frames run at 60 a second, so 0.5 s ends in frame 30. At scale 0.5 a frame adds 1/120 s of game
// time and the same wait takes 60 frames; at scale 0 it adds nothing, so game-time waits stand
// still while real-time and next-frame waits go on. A wait of zero seconds still costs one frame.
const WaitCase kWaitCases[] = {
    {"GameSeconds", [](Probe& p) { return Await(p, hr::WaitForSeconds(0.5)); }, 1, 30},
    {"GameSecondsAtHalfSpeed", [](Probe& p) { return Await(p, hr::WaitForSeconds(0.5)); }, 0.5, 60},
    {"GameSecondsFrozenAtScale0", [](Probe& p) { return Await(p, hr::WaitForSeconds(0.5)); }, 0,
     -1},
    {"RealSecondsRunAtScale0", [](Probe& p) { return Await(p, hr::WaitForSecondsRealtime(0.5)); },
     0, 30},
    {"ZeroSecondsIsTheNextFrame", [](Probe& p) { return Await(p, hr::WaitForSeconds(0)); }, 1, 1},
    {"NextFrame", [](Probe& p) { return Await(p, hr::NextFrame()); }, 1, 1},
    {"NextFrameAtScale0", [](Probe& p) { return Await(p, hr::NextFrame()); }, 0, 1},
    {"Until", [](Probe& p) { return Await(p, hr::WaitUntil(FromFrame10)); }, 1, 10},
    {"While", [](Probe& p) { return Await(p, hr::WaitWhile([] { return !FromFrame10(); })); }, 1,
     10},
    {"NestedRoutineParentGoesOnInTheSameFrame", [](Probe& p) { return Parent(p); }, 1, 15},
};

INSTANTIATE_TEST_SUITE_P(Kinds, Waits, ::testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

class Routines : public ::testing::Test {
  protected:
    Routines() {
        holder = &t.rt().CreateObject("Holder");
        p = &holder->AddComponent<Probe>(&freed);
    }
    std::vector<std::string> freed;  // outlives the runtime
    // Destroyed before `freed`, since members go in reverse order of declaration. Probes and
    // routine frames still alive at that point write their last notes to the list, so swapping the
    // two would leave them writing to a dead vector.
    hrtest::TestRuntime t;
    hr::GameObject* holder;
    Probe* p;
};

TEST_F(Routines, StopByHandleAndStopAll) {
    const hr::RoutineHandle a = p->StartRoutine(Hold(*p, freed, "a"));
    p->StartRoutine(Hold(*p, freed, "b"));
    const hr::RoutineHandle c = p->StartRoutine(Hold(*p, freed, "c"));
    EXPECT_TRUE(a && c);
    EXPECT_EQ(t.rt().RoutineCount(), 3);
    p->StopRoutine(a);
    EXPECT_EQ(freed, std::vector<std::string>{"a freed"}) << "its frame is freed at once";
    t.RunSeconds(1.5);
    EXPECT_EQ(p->resumed, 2);
    EXPECT_EQ(t.rt().RoutineCount(), 0);

    freed.clear();
    p->resumed = 0;
    p->StartRoutine(Hold(*p, freed, "d"));
    p->StartRoutine(Hold(*p, freed, "e"));
    p->StopAllRoutines();
    t.RunSeconds(1.5);
    EXPECT_EQ(p->resumed, 0);
    EXPECT_EQ(freed, (std::vector<std::string>{"d freed", "e freed"}));
}

// Another component cannot stop this one's routine with its handle.
TEST_F(Routines, HandleOfAnotherComponentStopsNothing) {
    Probe& other = t.rt().CreateObject("Other").AddComponent<Probe>();
    const hr::RoutineHandle h = p->StartRoutine(Hold(*p, freed, "a"));
    other.StopRoutine(h);
    t.RunSeconds(1.5);
    EXPECT_EQ(p->resumed, 1);
}

// A destroyed owner's routines never resume, and their frames go before the owner does.
TEST_F(Routines, StopWhenTheOwnerIsDestroyed) {
    p->StartRoutine(Hold(*p, freed, "local"));
    hr::Destroy(*holder);
    t.RunFrames(1);
    // The routine holds a reference to its probe, so its frame has to go first; in the other order
    // the frame would outlive the owner it refers to.
    EXPECT_EQ(freed, (std::vector<std::string>{"local freed", "owner freed"}));
    t.RunSeconds(2);
    EXPECT_EQ(t.rt().RoutineCount(), 0);
}

TEST_F(Routines, StopWhenTheObjectIsDeactivatedAndStayStopped) {
    hr::GameObject& child = holder->CreateChild("Child");
    Probe& q = child.AddComponent<Probe>();
    p->StartRoutine(Hold(*p, freed, "parent's"));
    q.StartRoutine(Hold(q, freed, "child's"));
    // Deactivating the parent reaches the child's routines too, and both frames are gone before
    // this call returns, the parent's first. Switching the object on again does not bring them
    // back.
    holder->SetActive(false);
    EXPECT_EQ(freed, (std::vector<std::string>{"parent's freed", "child's freed"}));
    holder->SetActive(true);
    t.RunSeconds(2);
    EXPECT_EQ(p->resumed + q.resumed, 0);
    EXPECT_EQ(t.rt().RoutineCount(), 0);
}

TEST_F(Routines, StartOnAnInactiveObjectIsRefused) {
    holder->SetActive(false);
    const hr::RoutineHandle h = p->StartRoutine(Hold(*p, freed, "a"));
    EXPECT_FALSE(h);
    EXPECT_EQ(t.rt().RoutineCount(), 0);
    EXPECT_TRUE(t.log().Contains("Routine couldn't be started because Holder is inactive"));
}

hr::Routine StopsItself(Probe& p, std::vector<std::string>& freed) {
    Sentinel s{freed, "self"};
    // The body is still running here, so its frame cannot be freed yet. It goes on to the next
    // co_await and ends there, which is why the counter below that wait stays at 0.
    p.StopAllRoutines();
    co_await hr::NextFrame();
    ++p.resumed;
}

TEST_F(Routines, RoutineThatStopsItselfEndsAtItsNextWait) {
    p->StartRoutine(StopsItself(*p, freed));
    // No frame has run yet: StartRoutine itself runs the body up to its first wait, so the
    // self-stop is over when it returns.
    EXPECT_EQ(freed, std::vector<std::string>{"self freed"});
    t.RunFrames(3);
    EXPECT_EQ(p->resumed, 0);
}

hr::Routine FailsAfterAFrame(Probe& p) {
    co_await hr::NextFrame();
    ++p.resumed;
    throw std::runtime_error("boom");
}

hr::Routine AwaitsAFailingChild(Probe& p) {
    // The child's exception comes out of this co_await, so the line below is skipped and
    // `resumedAt` keeps its -1.
    co_await FailsAfterAFrame(p);
    p.resumedAt = hr::Time::FrameCount();
}

struct FailCase {
    const char* name;
    std::function<hr::Routine(Probe&)> routine;
    friend void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }
};

class FailingRoutine : public Routines, public ::testing::WithParamInterface<FailCase> {};

// One error line naming object and component; the routine ends; the game goes on.
TEST_P(FailingRoutine, OneErrorLine) {
    hr::GameObject& other = t.rt().CreateObject("Other");
    int updates = 0;
    // A component on another object counts its updates to show that the failure does not stop it:
    // ten frames must give ten updates.
    other.AddComponent<Probe>().onUpdate = [&](Probe&) { ++updates; };
    p->StartRoutine(GetParam().routine(*p));
    t.RunFrames(10);
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 1);
    EXPECT_EQ(t.log().Count("Exception in Holder (Probe): boom"), 1);
    EXPECT_EQ(t.rt().RoutineCount(), 0);
    EXPECT_EQ(p->resumedAt, -1);
    EXPECT_EQ(updates, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailingRoutine,
    ::testing::Values(FailCase{"Body", [](Probe& p) { return FailsAfterAFrame(p); }},
                      FailCase{"NestedBody", [](Probe& p) { return AwaitsAFailingChild(p); }},
                      FailCase{"Condition",
                               [](Probe& p) {
                                   // The return type is spelled out because a body that just
                                   // throws would be deduced as void, which cannot serve as a
                                   // condition.
                                   return Await(p, hr::WaitUntil([]() -> bool {
                                                    throw std::runtime_error("boom");
                                                }));
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// A runtime torn down while routines wait (one of them nested) frees every frame.
TEST(RoutineTeardown, FreesEveryWaitingFrame) {
    std::vector<std::string> freed;
    struct Nest {
        static hr::Routine Inner(std::vector<std::string>& freed) {
            Sentinel s{freed, "inner"};
            co_await hr::WaitForSecondsRealtime(100);
        }
        static hr::Routine Outer(std::vector<std::string>& freed) {
            Sentinel s{freed, "outer"};
            co_await Inner(freed);
        }
    };
    {
        hrtest::TestRuntime t;
        Probe& a = t.rt().CreateObject("A").AddComponent<Probe>();
        hr::GameObject& b = t.rt().CreateObject("B");
        // Moves the object out of the scene, so the teardown has to free routines of the survivors
        // as well as those of the active scene; the list below expects the scene's first.
        hr::DontDestroyOnLoad(b);
        Probe& bp = b.AddComponent<Probe>();
        a.StartRoutine(Nest::Outer(freed));
        bp.StartRoutine(Hold(bp, freed, "survivor's"));
        t.RunFrames(2);
        EXPECT_TRUE(freed.empty());
    }
    EXPECT_EQ(freed, (std::vector<std::string>{"inner freed", "outer freed", "survivor's freed"}));
}

// Conditions in the forms the routine header prescribes keep exactly one copy of what they
// capture while they wait and release it once the routine is done with them.
TEST(RoutineConditions, CapturesLiveAsLongAsTheWait) {
    hrtest::TestRuntime t;
    struct Owner : hr::Component {
        bool open = false;
        hr::Routine ByThis() {
            co_await hr::WaitUntil([this] { return open; });
            co_await hr::NextFrame();
        }
        static hr::Routine ByValueNamedFirst(std::shared_ptr<int> keep, long& whileWaiting) {
            // A condition that owns its capture is named before the wait, not written inside the
            // co_await; one that captures just `this` owns nothing and may be written in place.
            auto until = [keep] { return *keep > 0; };
            co_await hr::WaitUntil(until);
            // Read after the condition came true but before the next wait. The expected 4 means
            // the wait's copy still counts here; it goes later, and the count is back to 1 when
            // the routine has ended.
            whileWaiting = keep.use_count();
            co_await hr::NextFrame();
        }
    };
    Owner& o = t.rt().CreateObject("A").AddComponent<Owner>();
    const auto counted = std::make_shared<int>(0);
    long whileWaiting = 0;
    o.StartRoutine(o.ByThis());
    o.StartRoutine(Owner::ByValueNamedFirst(counted, whileWaiting));
    t.RunFrames(3);
    EXPECT_EQ(counted.use_count(), 4) << "the test, the parameter, `until` and the wait";
    *counted = 1;
    o.open = true;
    t.RunFrames(3);
    EXPECT_EQ(whileWaiting, 4);
    EXPECT_EQ(t.rt().RoutineCount(), 0);
    EXPECT_EQ(counted.use_count(), 1);
}

// --- delayed calls ------------------------------------------------------------------------

struct InvokeCase {
    const char* name;
    std::function<void(Probe&, std::vector<std::int64_t>&)> arm;
    double timeScale;
    std::vector<std::int64_t> wantFrames;  // frames (of the first 70) in which a call ran
    friend void PrintTo(const InvokeCase& c, std::ostream* os) { *os << c.name; }
};

class DelayedCalls : public ::testing::TestWithParam<InvokeCase> {};

TEST_P(DelayedCalls, RunInTheirFrames) {
    hrtest::TestRuntime t;
    hr::Time::SetTimeScale(GetParam().timeScale);
    Probe& p = t.rt().CreateObject("Holder").AddComponent<Probe>();
    std::vector<std::int64_t> calls;
    GetParam().arm(p, calls);
    t.RunFrames(70);
    EXPECT_EQ(calls, GetParam().wantFrames);
}

auto Recording(std::vector<std::int64_t>& calls) {
    return [&calls] { calls.push_back(hr::Time::FrameCount()); };
}

// At 60 frames a second 0.25 s is 15 frames, so the repeating call runs in 15, 30, 45 and 60, and
// the next, in 75, lies past the 70 frames run. At half speed 0.25 s takes 30 frames. A delay of 0
// still waits for the next frame.
const InvokeCase kInvokeCases[] = {
    {"Once", [](Probe& p, auto& calls) { p.Invoke(Recording(calls), 0.5); }, 1, {30}},
    {"OnceWithoutDelay", [](Probe& p, auto& calls) { p.Invoke(Recording(calls), 0); }, 1, {1}},
    {"OnceAtHalfSpeed", [](Probe& p, auto& calls) { p.Invoke(Recording(calls), 0.25); }, 0.5, {30}},
    {"FrozenAtScale0", [](Probe& p, auto& calls) { p.Invoke(Recording(calls), 0.25); }, 0, {}},
    {"Repeating",
     [](Probe& p, auto& calls) { p.InvokeRepeating(Recording(calls), 0.25, 0.25); },
     1,
     {15, 30, 45, 60}},
    {"CancelledInUpdate",
     [](Probe& p, auto& calls) {
         p.InvokeRepeating(Recording(calls), 0.25, 0.25);
         p.Invoke(Recording(calls), 0.75);
         // Cancelling in frame 20 drops both pending calls: the repeat due in frame 30 and the
         // single one due in frame 45. Just the call of frame 15 remains.
         p.onUpdate = [](Probe& self) {
             if (hr::Time::FrameCount() == 20) self.CancelInvoke();
         };
     },
     1,
     {15}},
    {"CancelledWithTheComponent",
     [](Probe& p, auto& calls) {
         p.InvokeRepeating(Recording(calls), 0.25, 0.25);
         p.onUpdate = [](Probe& self) {
             if (hr::Time::FrameCount() == 20) hr::Destroy(self);
         };
     },
     1,
     {15}},
    {"ZeroRateRefused",
     [](Probe& p, auto& calls) { p.InvokeRepeating(Recording(calls), 0, 0); },
     1,
     {}},
    {"NegativeRateRefused",
     [](Probe& p, auto& calls) { p.InvokeRepeating(Recording(calls), 0.25, -1); },
     1,
     {}},
};

INSTANTIATE_TEST_SUITE_P(Kinds, DelayedCalls, ::testing::ValuesIn(kInvokeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DelayedCalls, RefusedRateIsAnErrorLine) {
    hrtest::TestRuntime t;
    Probe& p = t.rt().CreateObject("Holder").AddComponent<Probe>();
    p.InvokeRepeating([] {}, 0, -0.5);
    EXPECT_TRUE(t.log().Contains("A repeating call of Holder needs a rate above 0"));
}

// Cancelling one component's calls leaves another's alone.
TEST(DelayedCalls, CancelIsPerComponent) {
    hrtest::TestRuntime t;
    Probe& a = t.rt().CreateObject("A").AddComponent<Probe>();
    Probe& b = t.rt().CreateObject("B").AddComponent<Probe>();
    int aCalls = 0, bCalls = 0;
    a.InvokeRepeating([&] { ++aCalls; }, 0.1, 0.1);
    b.InvokeRepeating([&] { ++bCalls; }, 0.1, 0.1);
    // Cancelled before a frame runs, so `a` counts nothing, while `b` is called at 0.1 s, 0.2 s
    // and so on up to 1.0 s, ten times.
    a.CancelInvoke();
    t.RunSeconds(1);
    EXPECT_EQ(aCalls, 0);
    EXPECT_EQ(bCalls, 10);
}

// --- time ---------------------------------------------------------------------------------

TEST(Time, HeadlessFramesAdvanceBothClocks) {
    hrtest::TestRuntime t;
    t.RunFrames(60);
    EXPECT_NEAR(hr::Time::RealTime(), 1.0, 1e-9);
    EXPECT_NEAR(hr::Time::GameTime(), 1.0, 1e-9);
    hr::Time::SetTimeScale(0.5);
    t.RunFrames(60);
    EXPECT_NEAR(hr::Time::RealTime(), 2.0, 1e-9);
    // The first 60 frames at full speed give 1 s, and the next 60 at half speed add 60 / 120 = 0.5
    // s.
    EXPECT_NEAR(hr::Time::GameTime(), 1.5, 1e-9);
    EXPECT_NEAR(hr::Time::DeltaTime(), 1.0 / 120, 1e-12);
    EXPECT_NEAR(hr::Time::UnscaledDeltaTime(), 1.0 / 60, 1e-12);
    EXPECT_EQ(hr::Time::FrameCount(), 120);
}

TEST(Time, ScaleBelowZeroIsZeroAndNonNumbersAreRefused) {
    hrtest::TestRuntime t;
    hr::Time::SetTimeScale(-2);
    EXPECT_EQ(hr::Time::TimeScale(), 0);
    hr::Time::SetTimeScale(2);
    for (double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        hr::Time::SetTimeScale(bad);
        EXPECT_EQ(hr::Time::TimeScale(), 2);
    }
    // One line for NaN and one for infinity; the negative scale above becomes 0 without an error.
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 2);
    t.RunFrames(30);
    EXPECT_NEAR(hr::Time::GameTime(), 1.0, 1e-9);
}

}  // namespace
