#pragma once
// How an object looks: the model the window draws for it, its size, colour and material, and
// the one value of it that moves (a gate's opening, a walker's stride). Builders attach it and
// the object's behaviours update `value`; the window draws Visuals and asks nothing else of an
// object (an object without one that has solid colliders is drawn as plain grey shapes). A
// Visual draws its object alone: the children draw their own Visuals.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hr {

/// What a Visual draws, in its object's space (origin on the ground, facing +Z).
enum class VisualModel {
    Colliders,    ///< the object's solid colliders, in `colour` and `material`
    Box,          ///< a box of `size` at `centre`
    Sphere,       ///< a sphere stretched to `size`, at `centre`
    Tractor,      ///< the tractor unit on its wheels, its cab in `colour`
    Trailer,      ///< the semi-trailer on its wheels; `value` 1 while its tail lights are on
    Gate,         ///< posts either side of a way `size.x` wide and two leaves, `value` ° open
    FinishBay,    ///< a parking bay on the floor of the volume `size` at `centre`, glowing
    Confetti,     ///< a burst of confetti rising from `centre`
    FailStrip,    ///< a striped kerb along the longer side of the floor of `size`, glowing
    TrafficCone,  ///< a cone filling `size` at `centre`, on its base
    Walker,       ///< a person in a shirt of `colour`; `value` the stride's phase, seconds
    Spinner,      ///< a bar turning about its hub
    DropMarker,   ///< an arrow in `colour` bobbing over the place, faded near the camera
    RouteArrow,   ///< a flat arrow in `colour` along +Z, pulsing
    ParkingSign,  ///< a "P" sign on its post
    GuideSpot,    ///< a flat glowing disc in `colour` on the ground
};

/// How a surface looks beyond its colour; textures and markings follow the Visual's size.
enum class VisualMaterial { Plain, Grass, Sand, Road, Facade, Bay, Glow };

class Visual : public Component {
  public:
    VisualModel model = VisualModel::Colliders;
    Vec3 centre;         ///< metres from the object's origin, in its space
    Vec3 size{1, 1, 1};  ///< metres
    Color colour = Color::FromRgb(0xADB5BD);
    VisualMaterial material = VisualMaterial::Plain;
    bool castsShadow = true;
    float value = 0;  ///< the moving part, as its model says
};

}  // namespace hr
