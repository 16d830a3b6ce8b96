#pragma once
// The autopilot: drives the truck of the level in play along the level's route with the
// truck's own controls (throttle, brake, steer), as a player would: it backs up where a point
// is marked reverse (under the trailer to couple it, and with the trailer coupled into a bay),
// follows the road forward through the gates and stops in the finish zone. Forwards it steers
// by pure pursuit of a point a few metres ahead on the route and holds the route's speeds.
// Backing a coupled trailer it steers the trailer instead: the trailer's axle chases a point
// behind it on the route, which asks for a hitch angle, and the truck steers so the hitch
// angle follows (counter-steering as it grows); when the trailer folds too far it pulls
// forward until the trailer is straight and backs again. It is a pilot among the controls
// record's sources: every frame's input stage it decides from where the last fixed step left
// the rig, and its controls win over the player's. It lives on the level controller's object,
// so it ends with the level scene.
#include <cstddef>
#include <string>

#include "gameplay/AttachTrailor.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleControls.h"

class Autopilot : public hr::Component, public hr::ControlSource {
  public:
    /// Starts driving the level in play (adds the autopilot to the controller's object).
    /// False when no level is being played.
    static bool Engage();
    /// Starts the autopilot as an adviser instead: every frame it works out the controls it
    /// would give (wish()) and leaves the controls record to the player. Null when no level is
    /// being played.
    static Autopilot* Advise();

    /// The controls worked out in the last frame's input stage.
    const hr::VehicleControls& wish() const { return wish_; }

    /// The route point driven to now.
    size_t target() const { return target_; }
    /// How often the trailer folded too far while backing and the truck pulled forward.
    int pullForwards() const { return pullForwards_; }

    /// The controls for a truck at `position` facing `heading` (degrees) with `speedKmh`
    /// (signed) in `gear` (-1 reverse), heading for segment from..to at `wantedKmh` (negative
    /// backwards). Pure: the input stage feeds it the truck's state.
    static hr::VehicleControls Steer(hr::Vec3 position, float heading, float speedKmh, int gear,
                                     hr::Vec3 from, hr::Vec3 to, float wantedKmh);

    /// A truck and its coupled trailer, as the reversing controller sees them: the truck's
    /// wheelbase (front axle to the middle of the driven axles) and the trailer's length (hitch
    /// to the middle of its axles), metres.
    struct Rig {
        float wheelbase = 4.65f;
        float trailerLength = 9.25f;
    };
    /// Backing a trailer: the wheel angle (degrees, positive turns the nose right) for a truck
    /// facing `truckHeading` with its trailer facing `trailerHeading`, the trailer's axle at
    /// `axle`, so the axle heads for `chase` (behind the trailer on the route). Pure.
    static float TrailerBackSteerDegrees(float truckHeading, float trailerHeading, hr::Vec3 axle,
                                         hr::Vec3 chase, const Rig& rig);
    /// Truck heading minus trailer heading, degrees in -180..180.
    static float HitchAngle(float truckHeading, float trailerHeading);

    /// Works out this frame's controls; the truck's, unless advising.
    std::optional<hr::VehicleControls> Held(float seconds) override;

  protected:
    void OnEnable() override;
    /// Letting go of the truck (with the level scene) leaves the controls record at rest.
    void OnDisable() override;

  private:
    static Autopilot* Start(bool advising);
    // Works out this step's controls.
    void Decide(hr::VehicleControls& controls);
    bool Coupled() const { return hitch_ && hitch_->coupled(); }
    // One step of backing the coupled trailer along the route to `target_`.
    void BackTrailer(hr::VehicleControls& controls, const hr::VehicleController& truck,
                     hr::Vec3 from, float wantedKmh);

    hr::Handle<AttachTrailor> hitch_;  // the level's trailer coupling, found when engaged
    hr::Handle<hr::VehicleController> truck_;
    size_t target_ = 0;
    bool coupledAtStart_ = false;  // the trailer's state when the current point was taken on
    bool startTaken_ = false;
    hr::Vec3 spawnStart_;  // where the truck stood when the autopilot took over
    bool pullingForward_ = false;
    hr::Vec3 pullStart_;
    int pullForwards_ = 0;
    Rig rig_;  // measured when the first backing with the trailer starts
    bool rigTaken_ = false;
    bool advising_ = false;
    hr::VehicleControls wish_;
};
