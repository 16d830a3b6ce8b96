#pragma once
// The autopilot: drives the truck of the level in play along the level's route with the
// truck's own controls (throttle, brake, steer), as a player would: it backs up where a point
// is marked reverse (under the trailer, to couple it), follows the road forward through the
// gates and stops in the finish zone. It steers by pure pursuit of a point a few metres ahead
// on the route and holds the route's speeds. It writes the controls record every fixed step
// and lives on the level controller's object, so it ends with the level scene.
#include <cstddef>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/vehicle/VehicleControls.h"

class Autopilot : public hr::Component {
  public:
    /// Starts driving the level in play (adds the autopilot to the controller's object).
    /// False when no level is being played.
    static bool Engage();

    /// The route point driven to now.
    size_t target() const { return target_; }

    /// The controls for a truck at `position` facing `heading` (degrees) with `speedKmh`
    /// (signed) in `gear` (-1 reverse), heading for segment from..to at `wantedKmh` (negative
    /// backwards). Pure: the fixed step feeds it the truck's state.
    static hr::VehicleControls Steer(hr::Vec3 position, float heading, float speedKmh, int gear,
                                     hr::Vec3 from, hr::Vec3 to, float wantedKmh);

  protected:
    void FixedUpdate() override;

  private:
    size_t target_ = 0;
    bool coupledAtStart_ = false;  // the trailer's state when the current point was taken on
    bool startTaken_ = false;
    hr::Vec3 spawnStart_;  // where the truck stood when the autopilot took over
};
