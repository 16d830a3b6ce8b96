/*
 * Turns held pedals and one steering input into a controls record. The input stage calls Held,
 * which reads the pedal flags and the subclass's Steer and returns nothing when the record equals
 * a default one. Touch and wheel steering also move their stored angle inside Steer, so Held has
 * to be called once a frame, even with nothing pressed, for released steering to return.
 */
#include "platform/vehicle/InputSchemes.h"

#include <cmath>

#include "platform/core/Math.h"
#include "platform/core/Runtime.h"
#include "platform/vehicle/VehicleControls.h"

namespace hr {

namespace {
// A rate or limit a scene set to something that is not a finite positive number: `fallback`.
float Positive(float v, float fallback) {
    return std::isfinite(v) && v > 0 ? v : fallback;
}
}  // namespace

void PedalControls::OnEnable() {
    VehicleInput::Of(runtime()).Add(*this, ControlRank::Player, this);
}

void PedalControls::OnDisable() {
    inUse_ = false;
    if (auto* input = runtime().FindService<VehicleInput>()) input->Remove(*this);
}

std::optional<VehicleControls> PedalControls::Held(float seconds) {
    VehicleControls c;
    c.throttle = throttleHeld ? 1.0f : 0.0f;
    c.brake = brakeHeld ? 1.0f : 0.0f;
    c.handbrake = handbrakeHeld ? 1.0f : 0.0f;
    c.steer = Clamp(Steer(seconds), -1, 1);
    inUse_ = c != VehicleControls{};
    if (!inUse_) return std::nullopt;
    return c;
}

float EaseSteering(float current, float target, float seconds, float steerRate, float returnRate) {
    // Only a target of exactly 0 uses the return rate. At 2.5, the middle to full lock takes 0.4
    // s.
    const float rate = target == 0 ? Positive(returnRate, 4) : Positive(steerRate, 2.5f);
    return MoveTowards(current, target, rate * seconds);
}

float TouchSteering::Steer(float seconds) {
    const float target = (rightHeld ? 1.0f : 0.0f) - (leftHeld ? 1.0f : 0.0f);
    steer_ = EaseSteering(steer_, target, seconds, steerRate, returnRate);
    return steer_;
}

float TiltSteering::Steer(float) {
    if (!std::isfinite(tiltDegrees)) return 0;
    const float full = Positive(fullTiltDegrees, 30);
    // The cap at 90 % of full tilt keeps the divisor below above zero. With 3 and 30, a tilt of
    // 16.5 gives 13.5 / 27 = 0.5.
    const float dead = std::isfinite(deadZoneDegrees) ? Clamp(deadZoneDegrees, 0, full * 0.9f) : 0;
    const float past = Clamp01((std::fabs(tiltDegrees) - dead) / (full - dead));
    return tiltDegrees < 0 ? -past : past;
}

void WheelSteering::Turn(float degrees) {
    if (!wheelHeld || !std::isfinite(degrees)) return;
    const float max = Positive(maxWheelDegrees, 270);
    wheel_ = Clamp(wheel_ + degrees, -max, max);
}

float WheelSteering::Steer(float seconds) {
    if (!wheelHeld)
        wheel_ = MoveTowards(wheel_, 0, Positive(returnDegreesPerSecond, 540) * seconds);
    return wheel_ / Positive(maxWheelDegrees, 270);
}

}  // namespace hr
