#include "gameplay/LevelSession.h"

#include <algorithm>
#include <cmath>

OutcomeRule RuleOf(LevelOutcome outcome) {
    switch (outcome) {
        case LevelOutcome::FinishReached:
            return {GameState::Won, 2.0f, -1};
        case LevelOutcome::TimeUp:
            return {GameState::Failed, 0.0f, 0};
        case LevelOutcome::FailZone:
            break;
    }
    return {GameState::Failed, 0.5f, 1};
}

LevelOutcome FailOutcome(int reasonIndex) {
    return reasonIndex == RuleOf(LevelOutcome::TimeUp).failReason ? LevelOutcome::TimeUp
                                                                  : LevelOutcome::FailZone;
}

void LevelSession::Begin(bool timed, float limitSeconds, double now) {
    *this = LevelSession{};
    state_ = GameState::Playing;
    timed_ = timed;
    remaining_ = timed ? limitSeconds : 0;
    startedAt_ = now;
}

bool LevelSession::Tick(float dt) {
    if (!playing() || !timed_) return false;
    remaining_ -= dt;
    return remaining_ <= 0;
}

bool LevelSession::Raise(LevelOutcome outcome, double now) {
    if (!playing()) return false;
    const OutcomeRule rule = RuleOf(outcome);
    // A win stops the player's clock: what happens until its screen shows does not count.
    if (rule.state == GameState::Won) wonAt_ = now;
    state_ = rule.state;
    outcome_ = outcome;
    return true;
}

void LevelSession::CanDrive(double now) {
    if (playing() && drivingFrom_ < 0) drivingFrom_ = now;
}

float LevelSession::DrivenSeconds(double now) const {
    if (drivingFrom_ < 0) return 0;
    return static_cast<float>((wonAt_ >= 0 ? wonAt_ : now) - drivingFrom_);
}

long long LevelSession::ShownSeconds(float seconds) {
    // A time span rounded to whole milliseconds, in whole seconds. The last frame may overshoot
    // below zero; the display stops at 00:00.
    return std::max(0LL, std::llround(static_cast<double>(seconds) * 1000.0)) / 1000;
}

std::string LevelSession::FormatTime(float seconds) {
    // The minutes (0..59) and seconds components.
    const long long totalSeconds = ShownSeconds(seconds);
    auto two = [](long long v) {
        std::string s = v <= 9 ? "0" : "";
        s += std::to_string(v);
        return s;
    };
    std::string out = two((totalSeconds / 60) % 60);
    out += ':';
    out += two(totalSeconds % 60);
    return out;
}
