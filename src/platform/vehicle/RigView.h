#pragma once
// How the player sees a truck and its trailer, worked out without a window: where each camera
// view wants to be, the path the rig takes backing at its current steering, the hitch angle's
// gauge, and how markers near the camera fade. The window draws what these say.
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace hr {

class GameObject;
class VehicleController;

/// The truck and, when coupled, its trailer, as the views see them. Headings are degrees
/// clockwise from +Z seen from above.
struct RigState {
    Vec3 truckPosition;  ///< the truck's origin, on the ground under its middle
    float truckHeading = 0;
    bool reversing = false;  ///< in reverse gear
    bool trailer = false;
    Vec3 trailerPosition;  ///< the trailer's origin, under its middle
    float trailerHeading = 0;
    float trailerLength = 12;  ///< its body, metres
    float trailerHeight = 4.3f;
    float foldDegrees = 75;  ///< the hitch's limit either way (the joint's yaw limit)
};

/// The truck (its object holds the VehicleController) and the trailer coupled to it, if any.
RigState ReadRig(const GameObject& truck);

/// The chosen view; while reversing the follow and high views swing round (see AimCamera).
enum class CameraView { Follow, High, Top };
inline constexpr int kCameraViews = 3;

/// Where a camera wants to be: an orbit about `pivot` (`yawDegrees` the way it looks seen from
/// above, `distance` metres back from the pivot along it, `height` above it) looking at
/// `focus`.
struct CameraAim {
    Vec3 pivot;
    float yawDegrees = 0;
    float distance = 12;
    float height = 4.5f;
    Vec3 focus;
    Vec3 Eye() const;
};

/// What a follow camera of `distance` and `height` (looking at `lookHeight` over the truck)
/// aims for in `view`. Forward: behind the rig (over the trailer when coupled), high behind
/// it, or straight over it. Reversing (not from the top): turned round over the truck's nose
/// looking back past the hitch, or with a trailer risen over its front looking past its back
/// end, so what the rig backs into is on screen.
CameraAim AimCamera(CameraView view, const RigState& rig, float distance, float height,
                    float lookHeight);

/// The name `dump` shows: "follow", "high", "top", or "reverse" while a reversing aim is used.
std::string CameraViewName(CameraView view, bool reversing);

/// The lengths the backing path is predicted from, metres along the vehicles.
struct RigGeometry {
    float axlesAhead = -2.05f;    ///< truck: its driven axles' middle ahead of its origin
    float wheelbase = 4.65f;      ///< truck: steered axle to the middle of the driven axles
    float hitchAhead = 0.05f;     ///< truck: hitch ahead of the driven axles (behind: negative)
    float kingpinToAxle = 9.25f;  ///< trailer: kingpin to the middle of its axles
};

/// The rig's lengths from its parts: the truck's wheels and hitch, the coupled trailer's
/// wheels and kingpin.
RigGeometry ReadGeometry(const GameObject& truck);

/// Where the rig goes backing `metres` (measured at the truck's driven axles) with the
/// steered wheels held at `steerDegrees` (right positive): the hitch's points and the trailer
/// axle's, one every `stepMetres`, starting where they are now. The prediction stops early
/// where the hitch angle would pass `foldDegrees` (`folds` says so).
struct BackingPath {
    std::vector<Vec3> hitch;
    std::vector<Vec3> trailerAxle;  ///< empty without a trailer
    bool folds = false;
};
BackingPath PredictBacking(const RigState& rig, const RigGeometry& geometry, float steerDegrees,
                           float metres, float stepMetres, float foldDegrees);

/// The trailer's angle to the truck, degrees in -180..180 (positive: its back end swung to the
/// truck's right).
float HitchAngleDegrees(float truckHeading, float trailerHeading);

/// The hitch gauge: red from `kHitchWarningShare` of the fold angle on.
inline constexpr float kHitchWarningShare = 0.6f;
inline bool HitchWarning(float hitchDegrees, float foldDegrees) {
    return std::fabs(hitchDegrees) >= foldDegrees * kHitchWarningShare;
}

/// What the window shows while the player's truck reverses: the path its trailer's axle (or,
/// uncoupled, its hitch) takes at the current wheel angle, and with a trailer the hitch gauge.
struct ReversingAids {
    bool shown = false;
    bool trailer = false;
    BackingPath path;
    float hitchDegrees = 0;
    float foldDegrees = 75;
    bool warning = false;
};
ReversingAids AidsFor(const GameObject& truck);

/// A marker's opacity at `metres` from the camera: clear up close, whole from 12 m on.
inline float MarkerOpacity(float metres) {
    return Clamp01((metres - 4.0f) / 8.0f);
}

}  // namespace hr
