#pragma once
// A truck: the engine with its torque curve and automatic gears, brakes, handbrake,
// speed-sensitive steering and reverse (hold the brake at a standstill to back up). It drives
// the WheelCollider components on its child objects, found at start: the front axle (the
// wheels furthest forward) steers, the others drive. It reads the runtime's controls record
// every fixed step while `canControl`; without control it coasts and brakes to rest.
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/vehicle/VehicleControls.h"

namespace hr {

class Rigidbody;
class WheelCollider;

/// A truck's bars in the garage, each 0..100.
struct TruckStats {
    float speed = 50;
    float brakes = 50;
    float control = 50;
};

/// The physical values of a truck, made from its garage bars (see FromStats).
struct VehicleTuning {
    float topSpeedKmh = 90;
    float reverseTopSpeedKmh = 9;     ///< slow enough to steer a trailer back by
    float brakeDeceleration = 7;      ///< m/s² the full brake can take off the speed
    float lowSpeedSteerDegrees = 35;  ///< wheel angle at full lock near standstill
    float highSpeedSteerDegrees = 8;  ///< at top speed
    float steerSpeedDegrees = 120;    ///< how fast the wheels turn, degrees per second
    float grip = 1.0f;                ///< multiplies the wheels' friction
    float peakTorque = 2400;          ///< N·m of the engine at its best
    std::vector<float> gearRatios{5.5f, 3.3f, 2.1f, 1.45f, 1.0f, 0.78f};
    float reverseRatio = 5.0f;
    float finalDrive = 4.0f;  ///< worked out by FromStats from the top speed
    float idleRpm = 700;
    float peakRpm = 1500;
    float maxRpm = 2600;
    float upshiftRpm = 2200;
    float downshiftRpm = 1100;

    /// speed 0..100 → top speed 60..120 km/h; brakes → 4..9 m/s²; control → steering lock
    /// 28..40° and grip 0.85..1.25. Torque and final drive follow from `massKg` and the top
    /// speed, so every truck reaches its top speed in top gear at `upshiftRpm` or below.
    static VehicleTuning FromStats(const TruckStats& stats, float massKg, float wheelRadius);
    /// Engine torque at `rpm` (the torque curve), N·m.
    float EngineTorque(float rpm) const;
};

class VehicleController : public Component {
  public:
    /// Whether the player's controls drive the truck; off: it coasts and brakes to rest.
    bool canControl = true;
    VehicleTuning tuning;
    /// The engine's loop: each step sets its `pitch` from the revolutions, from 0.6 at idle
    /// to 1.7 at the top of the range.
    Handle<AudioSource> engineSound;

    /// Sets `tuning` from the garage bars (needs the body and wheels: call after building).
    void ApplyGarageStats(const TruckStats& stats);

    /// Signed speed along the truck's forward axis, km/h.
    float speedKmh() const { return speedKmh_; }
    /// -1 reverse, 1.. forward gears (0 while neutral, before the first step).
    int gear() const { return gear_; }
    float engineRpm() const { return engineRpm_; }
    /// 0 at idle .. 1 at the top of the rev range, for the engine sound.
    float engineLoad() const;
    /// The controls as applied in the last step (after canControl and reverse logic).
    const VehicleControls& appliedControls() const { return applied_; }
    /// Last step's pedal shares after reverse was worked out: `drive` pushes the truck the way
    /// its gear goes, `brake` holds it back (0..1 each).
    float appliedDrive() const { return drive_; }
    float appliedBrake() const { return brake_; }
    /// Current wheel angle of the steered wheels, degrees.
    float steerAngle() const { return steerAngle_; }

    /// Heading in degrees about +Y: 0 facing +Z, 90 facing +X.
    float headingDegrees() const;

    Rigidbody* body() const;
    const std::vector<WheelCollider*>& wheels() const { return wheels_; }

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class VehicleSystem;
    void FindWheels();
    void Drive(double seconds);  // one fixed step, before the wheels

    std::vector<WheelCollider*> wheels_;
    std::vector<bool> motor_;  // per wheel: driven
    std::vector<bool> steer_;  // per wheel: steered (front axle)
    float speedKmh_ = 0;
    int gear_ = 0;
    float engineRpm_ = 0;
    float steerAngle_ = 0;
    float shiftTimer_ = 0;
    float standTimer_ = 0;  // how long the reverse (or forward) request has been held
    VehicleControls applied_;
    float drive_ = 0;
    float brake_ = 0;
};

}  // namespace hr
