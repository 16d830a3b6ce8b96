/*
 * Turns garage bars into a truck's physical tuning and, each fixed step, the controls into motor
 * torque, brake torque and steer angle on its wheels. VehicleSystem, joined on enable, calls Drive
 * before it steps the wheels, so the wheel speeds read here are those the previous step left. The
 * wheel list and its steered and driven flags are rebuilt together and share one index. Gear,
 * timers and steer angle carry over between steps, and the trailer's brakes follow the pedal
 * shares stored at the end.
 */
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleSystem.h"
#include "platform/vehicle/WheelCollider.h"

namespace hr {

namespace {
constexpr float kStandstillKmh = 1.0f;
constexpr float kHoldToReverseSeconds = 0.3f;
constexpr float kShiftSeconds = 0.25f;
constexpr float kDrivelineEfficiency = 0.9f;
constexpr float kFirstGearAcceleration = 2.6f;  // m/s² at peak torque in first gear
}  // namespace

// A bar that is not finite counts as 50. With all bars at 50, 9000 kg and 0.5 m wheels: top speed
// 90 km/h, about 477 wheel rpm, final drive about 4.78 and peak torque about 495 N·m. Both come
// from divisions by the radius or wheel speed, so the radius must be above zero.
VehicleTuning VehicleTuning::FromStats(const TruckStats& stats, float massKg, float wheelRadius) {
    auto bar = [](float v) { return Clamp(std::isfinite(v) ? v : 50.0f, 0, 100) / 100.0f; };
    VehicleTuning t;
    t.topSpeedKmh = 60 + 60 * bar(stats.speed);
    t.brakeDeceleration = 4 + 5 * bar(stats.brakes);
    t.lowSpeedSteerDegrees = 28 + 12 * bar(stats.control);
    t.highSpeedSteerDegrees = 5 + 5 * bar(stats.control);
    t.grip = 0.85f + 0.4f * bar(stats.control);
    // Top gear at top speed turns the engine a little past its peak, well below the upshift.
    const float wheelRpm = t.topSpeedKmh / 3.6f / (2 * kPi * wheelRadius) * 60;
    // With the default revs this is 1500 + 0.4 * 700 = 1780 rpm, short of the upshift at 2200.
    const float topGearRpm = t.peakRpm + 0.4f * (t.upshiftRpm - t.peakRpm);
    t.finalDrive = topGearRpm / (wheelRpm * t.gearRatios.back());
    t.peakTorque = massKg * kFirstGearAcceleration * wheelRadius /
                   (t.gearRatios.front() * t.finalDrive * kDrivelineEfficiency);
    return t;
}

// Interpolates linearly between the points, which must rise in rpm. With the defaults, 1312.5 rpm
// lies halfway from 1125 to 1500 and gives 0.95 of the peak.
float VehicleTuning::EngineTorque(float rpm) const {
    // Share of the peak along the rev range: a diesel's flat, early curve.
    const float points[][2] = {{idleRpm, 0.65f},
                               {peakRpm * 0.75f, 0.9f},
                               {peakRpm, 1.0f},
                               {upshiftRpm, 0.92f},
                               {maxRpm, 0.7f}};
    if (rpm <= points[0][0]) return peakTorque * points[0][1];
    for (size_t i = 1; i < std::size(points); ++i)
        if (rpm <= points[i][0]) {
            const float f = (rpm - points[i - 1][0]) / (points[i][0] - points[i - 1][0]);
            return peakTorque * LerpF(points[i - 1][1], points[i][1], f);
        }
    return 0;  // past the limiter
}

Rigidbody* VehicleController::body() const {
    return GetComponent<Rigidbody>();
}

float VehicleController::engineLoad() const {
    return Clamp01((engineRpm_ - tuning.idleRpm) / (tuning.maxRpm - tuning.idleRpm));
}

float VehicleController::headingDegrees() const {
    const float h = HeadingDegrees(gameObject().transform.forward());
    // Shifts negative angles into 0..360; a tiny negative one can round to exactly 360 when
    // shifted, so it becomes 0.
    return h < 0 ? (h + 360 >= 360 ? 0 : h + 360) : h;
}

void VehicleController::OnEnable() {
    runtime().Service<VehicleSystem>().Add(*this);
    FindWheels();
}

void VehicleController::OnDisable() {
    if (auto* s = runtime().FindService<VehicleSystem>()) s->Remove(*this);
}

void VehicleController::Start() {
    // Looks again, since wheels added under the truck after OnEnable ran would be missed.
    FindWheels();
}

void VehicleController::FindWheels() {
    wheels_.clear();
    gameObject().GetComponentsInChildren(wheels_, true);
    // Wheels of a trailer hung under this truck are the trailer's.
    std::erase_if(wheels_, [this](WheelCollider* w) { return w->attachedRigidbody() != body(); });
    float front = -1e9f;
    for (WheelCollider* w : wheels_)
        front = std::max(front, w->gameObject().transform.localPosition().z);
    steer_.assign(wheels_.size(), false);
    motor_.assign(wheels_.size(), false);
    for (size_t i = 0; i < wheels_.size(); ++i) {
        // Wheels within 0.3 m of the foremost count as the front axle: with the foremost at z 3.0,
        // one at 2.8 steers and one at 2.6 drives. The positions are local, so they compare
        // properly only under parents that line up.
        const bool isFront = wheels_[i]->gameObject().transform.localPosition().z > front - 0.3f;
        steer_[i] = isFront;
        motor_[i] = !isFront;
    }
}

// Replaces the whole tuning, so values set by hand before the call are lost. Without a body it
// assumes 1000 kg, without wheels a 0.5 m radius.
void VehicleController::ApplyGarageStats(const TruckStats& stats) {
    FindWheels();
    const Rigidbody* b = body();
    const float radius = wheels_.empty() ? 0.5f : wheels_.front()->radius;
    tuning = VehicleTuning::FromStats(stats, b ? b->mass() : 1000.0f, radius);
}

void VehicleController::Drive(double seconds) {
    Rigidbody* b = body();
    if (!b || wheels_.empty()) return;
    const float dt = static_cast<float>(seconds);
    const float speed = Dot(b->velocity(), gameObject().transform.forward());  // m/s, signed
    speedKmh_ = speed * 3.6f;
    const float absKmh = std::fabs(speedKmh_);

    VehicleControls in;
    if (canControl) {
        in = VehicleInput::Of(runtime()).Read();
    } else {
        // Coast to rest on a light brake, then hold still.
        in.brake = 0.3f;
        if (absKmh < kStandstillKmh) in.handbrake = 1;
    }
    if (gear_ == 0) gear_ = 1;

    // Reverse: hold the brake at a standstill; forward again: hold the throttle at one.
    if (canControl) {
        const bool forward = gear_ > 0;
        const bool wantsOther = forward ? (in.brake > 0.1f && in.throttle < 0.05f)
                                        : (in.throttle > 0.1f && in.brake < 0.05f);
        // Letting go, pressing the other pedal or rolling off starts the count again, so a brief
        // touch at a stop doesn't change direction.
        standTimer_ = wantsOther && absKmh < kStandstillKmh ? standTimer_ + dt : 0;
        if (standTimer_ >= kHoldToReverseSeconds) {
            gear_ = forward ? -1 : 1;
            standTimer_ = 0;
        }
    }
    const bool reverse = gear_ < 0;
    const float drive = reverse ? in.brake : in.throttle;
    const float brake = canControl ? (reverse ? in.throttle : in.brake) : in.brake;

    // The gearbox: the engine turns with the driven wheels.
    float wheelRpm = 0;
    int driven = 0;
    for (size_t i = 0; i < wheels_.size(); ++i)
        if (motor_[i] && wheels_[i]->isActiveAndEnabled()) {
            wheelRpm += std::fabs(wheels_[i]->rpm());
            ++driven;
        }
    wheelRpm = driven ? wheelRpm / driven : 0;
    // Forward gears count from 1 and the ratios from 0; gear 0 was ruled out above.
    const float ratio = reverse ? tuning.reverseRatio : tuning.gearRatios[gear_ - 1];
    // The idle floor keeps the engine turning at a standstill, where the wheels' speed alone would
    // give 0 and drop it off the torque curve's low end.
    engineRpm_ = std::max(tuning.idleRpm, wheelRpm * ratio * tuning.finalDrive);
    if (engineSound) engineSound->pitch = 0.6f + 1.1f * engineLoad();
    shiftTimer_ = std::max(0.0f, shiftTimer_ - dt);
    // One shift must finish before the next. An upshift from first at 2200 rpm lands near 1320 in
    // second, above the 1100 downshift, so the gears don't hunt. The ratio read earlier is now the
    // old gear's, but the torque is zero while the timer runs.
    if (!reverse && shiftTimer_ == 0) {
        const int top = static_cast<int>(tuning.gearRatios.size());
        if (engineRpm_ > tuning.upshiftRpm && gear_ < top) {
            ++gear_;
            shiftTimer_ = kShiftSeconds;
        } else if (engineRpm_ < tuning.downshiftRpm && gear_ > 1) {
            --gear_;
            shiftTimer_ = kShiftSeconds;
        }
    }
    // The governor eases the torque off over the last few km/h below the top speed.
    const float limit = reverse ? tuning.reverseTopSpeedKmh : tuning.topSpeedKmh;
    const float governor = Clamp01((limit - absKmh) / 3.0f);
    const float torque = shiftTimer_ > 0 ? 0.0f
                                         : tuning.EngineTorque(engineRpm_) * drive * governor *
                                               ratio * tuning.finalDrive * kDrivelineEfficiency;

    // Brakes: the full pedal takes `brakeDeceleration` off the whole truck.
    const float radius = wheels_.front()->radius;
    // For 9000 kg, 6.5 m/s², 0.5 m and six wheels this is 4875 N·m each, or 58500 N at the road
    // altogether.
    const float brakePerWheel =
        b->mass() * tuning.brakeDeceleration * radius / static_cast<float>(wheels_.size());
    // Steering: less lock as the speed rises.
    const float lock = LerpF(tuning.lowSpeedSteerDegrees, tuning.highSpeedSteerDegrees,
                             Clamp01(absKmh / tuning.topSpeedKmh));
    steerAngle_ = MoveTowards(steerAngle_, in.steer * lock, tuning.steerSpeedDegrees * dt);

    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelCollider& w = *wheels_[i];
        w.motorTorque = motor_[i] && driven ? (reverse ? -torque : torque) / driven : 0;
        w.brakeTorque = brake * brakePerWheel;
        // The handbrake holds only the unsteered wheels, at up to twice the pedal's share, and the
        // stronger of the two counts rather than their sum.
        if (!steer_[i] && in.handbrake > 0)
            w.brakeTorque = std::max(w.brakeTorque, in.handbrake * brakePerWheel * 2);
        w.steerAngle = steer_[i] ? steerAngle_ : 0;
    }
    // A body at rest may be asleep and would not answer the wheels.
    if (drive > 0 || in.steer != 0) b->WakeUp();
    // Keeps the pedals as read, while the two shares below have reverse worked in. The handbrake
    // counts in the brake share, so a coupled trailer brakes with it too.
    applied_ = in;
    drive_ = drive;
    brake_ = std::max(brake, in.handbrake);
}

}  // namespace hr
