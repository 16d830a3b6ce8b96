#include "gameplay/LevelSession.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;

// One frame of the level as the frame loop runs it: the triggers raise their outcomes in the
// fixed steps, then the countdown runs in the update; a countdown that runs out raises TimeUp.
void Frame(LevelSession& s, double& now, const std::vector<LevelOutcome>& triggers = {}) {
    now += kFrame;
    for (LevelOutcome o : triggers)
        s.Raise(o, now);
    if (s.Tick(kFrame)) s.Raise(LevelOutcome::TimeUp, now);
}

TEST(LevelSession, TheFirstOutcomeWhilePlayingEndsTheLevelAndLaterOnesAreIgnored) {
    using O = LevelOutcome;
    const struct {
        const char* what;
        std::vector<O> raised;
        GameState state;
        O outcome;
    } rows[] = {
        {"the finish", {O::FinishReached}, GameState::Won, O::FinishReached},
        {"a fail zone after the win",
         {O::FinishReached, O::FailZone},
         GameState::Won,
         O::FinishReached},
        {"the time up after the win",
         {O::FinishReached, O::TimeUp},
         GameState::Won,
         O::FinishReached},
        {"the finish after a fail zone",
         {O::FailZone, O::FinishReached},
         GameState::Failed,
         O::FailZone},
        {"a fail zone after the time up", {O::TimeUp, O::FailZone}, GameState::Failed, O::TimeUp},
        {"the finish reached twice",
         {O::FinishReached, O::FinishReached},
         GameState::Won,
         O::FinishReached},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        LevelSession s;
        s.Begin(false, 0, 10);
        std::vector<bool> ended;
        for (O o : r.raised)
            ended.push_back(s.Raise(o, 11));
        EXPECT_TRUE(ended.front());
        for (size_t i = 1; i < ended.size(); ++i)
            EXPECT_FALSE(ended[i]) << "outcome " << i << " counted";
        EXPECT_EQ(s.state(), r.state);
        EXPECT_EQ(s.outcome(), r.outcome);
    }
}

TEST(LevelSession, NothingEndsALevelBeforeItIsPlayed) {
    LevelSession s;
    EXPECT_FALSE(s.Raise(LevelOutcome::FinishReached, 1));
    EXPECT_FALSE(s.Tick(100));
    EXPECT_EQ(s.state(), GameState::Paused);
    EXPECT_EQ(s.outcome(), std::nullopt);
}

// The finish zone's trigger fires in the fixed steps, before the countdown's update: a rig
// that arrives in the frame the clock runs out has won, and the clock stops. One frame later
// the time has run out and the arrival counts for nothing.
TEST(LevelSession, TimeUpAndTheFinishInOneFrame) {
    // Half a frame short of a second: the countdown of the 60th frame runs it out.
    const float limit = 1.0f - kFrame / 2;
    const struct {
        const char* what;
        int finishFrame;  // the frame the rig arrives in, counted from the start
        GameState state;
        LevelOutcome outcome;
        int countedFrames;  // the frames whose countdown ran
    } rows[] = {
        {"the finish in the last frame", 60, GameState::Won, LevelOutcome::FinishReached, 59},
        {"the finish a frame late", 61, GameState::Failed, LevelOutcome::TimeUp, 60},
        {"the finish a frame early", 59, GameState::Won, LevelOutcome::FinishReached, 58},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        LevelSession s;
        double now = 0;
        s.Begin(true, limit, now);
        for (int f = 1; f <= 70; ++f)
            Frame(s, now,
                  f == r.finishFrame ? std::vector{LevelOutcome::FinishReached}
                                     : std::vector<LevelOutcome>{});
        EXPECT_EQ(s.state(), r.state);
        EXPECT_EQ(s.outcome(), r.outcome);
        // The clock stood still from the outcome on.
        EXPECT_NEAR(s.remaining(), limit - static_cast<float>(r.countedFrames) * kFrame, 1e-4f);
    }
}

TEST(LevelSession, AnUntimedLevelNeverRunsOutAndATimedOneCountsDownFromItsLimit) {
    LevelSession untimed;
    untimed.Begin(false, 90, 0);
    EXPECT_FALSE(untimed.Tick(1000));
    EXPECT_TRUE(untimed.playing());

    LevelSession timed;
    timed.Begin(true, 90, 0);
    EXPECT_FALSE(timed.Tick(kFrame));
    // The first frame's delta is off before anything is shown: 01:29, not 01:30.
    EXPECT_EQ(LevelSession::FormatTime(timed.remaining()), "01:29");
    EXPECT_FALSE(timed.Tick(0));  // a paused frame (time scale 0) takes nothing off
    EXPECT_TRUE(timed.Tick(90));
}

TEST(LevelSession, TheDrivingClockRunsFromTheFirstMomentThePlayerCanDriveToTheWin) {
    LevelSession s;
    s.Begin(false, 0, 5);
    EXPECT_EQ(s.DrivenSeconds(20), 0);  // not yet able to drive
    s.CanDrive(8);
    s.CanDrive(12);  // only the first moment counts
    EXPECT_FLOAT_EQ(s.DrivenSeconds(20), 12);
    s.Raise(LevelOutcome::FinishReached, 30);
    EXPECT_FLOAT_EQ(s.DrivenSeconds(99), 22);  // stopped at the win

    LevelSession lost;
    lost.Begin(false, 0, 0);
    lost.Raise(LevelOutcome::FailZone, 3);
    lost.CanDrive(4);  // too late: the level is over
    EXPECT_FALSE(lost.driving());
}

TEST(LevelSession, EachOutcomeHasItsDelayAndFailReason) {
    const struct {
        LevelOutcome outcome;
        GameState state;
        float delay;
        int reason;
    } rows[] = {
        {LevelOutcome::FinishReached, GameState::Won, 2.0f, -1},
        {LevelOutcome::TimeUp, GameState::Failed, 0.0f, 0},
        {LevelOutcome::FailZone, GameState::Failed, 0.5f, 1},
    };
    for (const auto& r : rows) {
        const OutcomeRule rule = RuleOf(r.outcome);
        EXPECT_EQ(rule.state, r.state);
        EXPECT_FLOAT_EQ(rule.callDelay, r.delay);
        EXPECT_EQ(rule.failReason, r.reason);
        if (r.reason >= 0) {
            EXPECT_EQ(FailOutcome(r.reason), r.outcome);
        }
    }
}

}  // namespace
