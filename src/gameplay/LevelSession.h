#pragma once
// The rules of the level in play: its state, the countdown of a timed level, the driving clock
// and the outcomes that end it. The level ends with the first outcome raised while it is
// played; every later one is ignored, so a truck that rolls into a fail zone after reaching
// the finish keeps its win, and a countdown that runs out after the finish fails nothing.
// Plain data over game times handed in: no scene, no screen, no save.
#include <optional>
#include <string>

#include "gameplay/GameState.h"

/// How a level ends.
enum class LevelOutcome : int {
    FinishReached,  ///< the rig reached the finish zone with what it hauls: won
    TimeUp,         ///< the countdown of a timed level ran out: lost, fail reason 0
    FailZone,       ///< the truck entered a fail zone: lost, fail reason 1
};

/// What an outcome does.
struct OutcomeRule {
    GameState state = GameState::Won;  ///< Won or Failed
    float callDelay = 0;               ///< game seconds from the outcome to its screen
    int failReason = -1;               ///< index into the fail-reason texts; -1 for a win
};

/// The finish wins after 2 s; the countdown fails at once (reason 0), a fail zone after
/// 0.5 s (reason 1).
OutcomeRule RuleOf(LevelOutcome outcome);
/// The losing outcome of fail reason `reasonIndex`: 0 the countdown, any other a fail zone.
LevelOutcome FailOutcome(int reasonIndex);

class LevelSession {
  public:
    /// The level is played from game time `now`; a timed one with `limitSeconds` on the clock.
    void Begin(bool timed, float limitSeconds, double now);

    /// Paused until Begin, Playing until an outcome, then Won or Failed.
    GameState state() const { return state_; }
    bool playing() const { return state_ == GameState::Playing; }
    /// The outcome that ended the level, if one has.
    std::optional<LevelOutcome> outcome() const { return outcome_; }
    bool timed() const { return timed_; }
    /// The remaining seconds of a timed level (below 0 in the frame it ran out).
    float remaining() const { return remaining_; }
    /// Game time of Begin.
    double startedAt() const { return startedAt_; }

    /// One frame of `dt` game seconds: a timed level being played counts down. True in the
    /// frame its time runs out (the caller raises TimeUp).
    bool Tick(float dt);
    /// Raises `outcome` at game time `now`: true when it ends the level (the first one while
    /// playing), false when it is ignored.
    bool Raise(LevelOutcome outcome, double now);

    /// The player can drive from game time `now` (the objective read, or a pedal or the wheel
    /// touched): the driving clock starts at the first such moment while the level is played.
    void CanDrive(double now);
    bool driving() const { return drivingFrom_ >= 0; }
    /// Seconds from the first moment the player could drive to the win (or to `now` before
    /// it); 0 before that moment.
    float DrivenSeconds(double now) const;

    /// "04:07" for 247 s: minutes and seconds of `seconds` rounded to whole milliseconds.
    static std::string FormatTime(float seconds);
    /// The whole seconds a time span shows as: rounded to whole milliseconds, then cut.
    static long long ShownSeconds(float seconds);

  private:
    GameState state_ = GameState::Paused;
    std::optional<LevelOutcome> outcome_;
    bool timed_ = false;
    float remaining_ = 0;
    double startedAt_ = 0;
    double drivingFrom_ = -1;  // below 0 until the player can drive
    double wonAt_ = -1;        // below 0 until won
};
