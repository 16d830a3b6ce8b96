#pragma once
// The on-screen controls of the three steering kinds (TOUCH, TILT, STEER). Each is a component
// on its controls panel and, while enabled, one of the controls record's sources: while the
// player uses it (a pedal held, a tilt past the dead zone, the steering not yet back in the
// middle) the input stage takes what it holds every frame, so the keyboard, the autopilot and
// scripts keep the record otherwise. Switched off while in use it lets go, so a pedal held
// while the panel changes does not stay pressed. What the player's fingers do (which buttons
// are held, how the device is tilted, where the wheel widget is turned) is told by the window
// before the stage, or by a test; headless nothing is held.
#include "platform/core/Component.h"
#include "platform/vehicle/VehicleControls.h"

namespace hr {

/// Held steering eases: towards `target` (-1..1) at `steerRate` (full lock per second), back to
/// the middle at `returnRate` when `target` is 0. The arrow buttons and the keyboard share it.
float EaseSteering(float current, float target, float seconds, float steerRate = 2.5f,
                   float returnRate = 4.0f);

/// The pedals every scheme shows: held or not.
class PedalControls : public Component, public ControlSource {
  public:
    bool throttleHeld = false;
    bool brakeHeld = false;  ///< held at a standstill it backs the truck up
    bool handbrakeHeld = false;

    /// Whether the player used the controls in the last frame's input stage.
    bool inUse() const { return inUse_; }

    std::optional<VehicleControls> Held(float seconds) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    /// This frame's steering, -1 (full left) .. 1 (full right).
    virtual float Steer(float seconds) = 0;

  private:
    bool inUse_ = false;
};

/// TOUCH: arrow buttons. The steering turns towards the held arrow at `steerRate` (full lock
/// per second) and back to the middle at `returnRate` once both or neither are held.
class TouchSteering : public PedalControls {
  public:
    bool leftHeld = false;
    bool rightHeld = false;
    float steerRate = 2.5f;
    float returnRate = 4.0f;

  protected:
    float Steer(float seconds) override;

  private:
    float steer_ = 0;
};

/// TILT: the device's roll steers, right side down turning right. Within `deadZoneDegrees` of
/// level the truck goes straight; at `fullTiltDegrees` it has full lock.
class TiltSteering : public PedalControls {
  public:
    float tiltDegrees = 0;
    float deadZoneDegrees = 3;
    float fullTiltDegrees = 30;

  protected:
    float Steer(float seconds) override;
};

/// STEER: a wheel widget turned by dragging, up to `maxWheelDegrees` either way for full lock.
/// Let go, it turns back to the middle at `returnDegreesPerSecond`.
class WheelSteering : public PedalControls {
  public:
    bool wheelHeld = false;
    float maxWheelDegrees = 270;
    float returnDegreesPerSecond = 540;

    /// The wheel's angle, degrees, right positive.
    float wheelDegrees() const { return wheel_; }
    /// Turns the held wheel by `degrees` (a drag), within its limits.
    void Turn(float degrees);

  protected:
    float Steer(float seconds) override;

  private:
    float wheel_ = 0;
};

}  // namespace hr
