#pragma once
// The truck and trailer the scenes place: the object hierarchies, colliders, wheels, tags and
// the hitch, sized like a small tractor unit and a semi-trailer. Origins sit on the ground
// under the middle of the vehicle, facing +Z.
//
// Truck (root tagged "Player"): Rigidbody 9000 kg, VehicleController, chassis and cab boxes,
// six WheelColliders ("Wheel_FL", "Wheel_FR" steered; "Wheel_ML", "Wheel_MR", "Wheel_RL",
// "Wheel_RR" driven), "Hitch" (a small trigger tagged "Attach" over the rear axles, the
// coupling point), "StraightMarker" (a small trigger tagged "Straight").
// Trailer: Rigidbody 5000 kg, kinematic until coupled; ConfigurableJoint (all free, angular
// limits pitch ±15°, yaw ±75°, roll ±10°); Trailer component and four WheelColliders, all
// disabled until coupling; "AttachPoint" (the kingpin at the front, under the floor);
// "CouplingZone" (a trigger around the kingpin that the truck's "Hitch" enters).
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/vehicle/VehicleController.h"

namespace hr {

class ConfigurableJoint;
class Rigidbody;
class Trailer;
class WheelCollider;

/// Where a truck's wheels are mounted (on the root, at the suspension's top), by name.
struct WheelMount {
    const char* name;
    Vec3 at;
};
/// The truck's six wheels: "Wheel_FL", "Wheel_FR" (steered), then the two driven axles.
const std::vector<WheelMount>& TruckWheelMounts();
/// The radius of every wheel of the truck and the trailer, metres.
constexpr float kTruckWheelRadius = 0.5f;

struct TruckParts {
    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    VehicleController* controller = nullptr;
    GameObject* hitch = nullptr;           ///< "Hitch", tag "Attach"
    GameObject* straightMarker = nullptr;  ///< "StraightMarker", tag "Straight"
    std::vector<WheelCollider*> wheels;
};

struct TrailerParts {
    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    ConfigurableJoint* joint = nullptr;
    Trailer* trailer = nullptr;
    GameObject* attachPoint = nullptr;   ///< "AttachPoint": the kingpin
    GameObject* couplingZone = nullptr;  ///< "CouplingZone": trigger around the kingpin
    std::vector<GameObject*> wheels;
};

/// Builds a truck on `root` (its children, components, tag and look: a tractor unit with its
/// cab in `paint`) with the physical values of its garage bars.
TruckParts BuildTruck(GameObject& root, const TruckStats& stats,
                      Color paint = Color::FromRgb(0xD63031));
/// Builds an uncoupled trailer on `root`, a white box trailer to look at.
TrailerParts BuildTrailer(GameObject& root);
/// Couples `trailer` to the truck whose hitch is `hitch`: moves the trailer so its kingpin
/// meets the hitch, lined up with the truck, re-parents it under the truck keeping its world
/// pose, joins the joint (linear locked, angular limited), makes the trailer dynamic and
/// enables its Trailer component and wheels.
void CoupleTrailer(const TrailerParts& trailer, GameObject& hitch);

}  // namespace hr
