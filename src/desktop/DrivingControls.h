#pragma once
// The player's driving input, gathered by the window each frame, turned into the one controls
// record the truck reads: the keyboard (arrows or WASD, space for the handbrake), a game
// controller (right trigger, left trigger, left stick, south button), and the on-screen
// controls of the level's HUD in the saved steering kind:
//   TOUCH  pedals and arrow buttons held with the pointer;
//   TILT   the pointer's horizontal place stands in for tilting the phone (a controller's
//          stick too); held pedals, or the left and right mouse buttons away from the HUD's
//          controls, are the throttle and the brake;
//   STEER  a steering wheel dragged sideways with the pointer, which turns back to the middle
//          when let go; held pedals.
// The inputs sum up (the strongest steer wins). The record is written while something is held
// and once when everything is let go, so the autopilot and scripts keep it otherwise.
#include "platform/vehicle/VehicleControls.h"

namespace hr {
class GameObject;
class Runtime;
}  // namespace hr

namespace hr::desktop {

struct DrivingInput {
    bool up = false, down = false, left = false, right = false, handbrake = false;
    float padThrottle = 0, padBrake = 0, padSteer = 0;  ///< 0..1, 0..1, -1..1
    bool padHandbrake = false;
    /// The pointer: where it is (pixels), the window's width, and what holds it.
    bool pointerInside = false;
    float pointerX = 0, width = 1;
    GameObject* held = nullptr;                    ///< the on-screen control held down, if any
    bool leftButton = false, rightButton = false;  ///< held away from every control
};

class DrivingControls {
  public:
    /// Works out this frame's controls (`seconds` long) and writes the record when the player
    /// drives or just let go. Returns what the input asked for.
    VehicleControls Apply(Runtime& runtime, const DrivingInput& input, double seconds);

  private:
    bool wrote_ = false;
};

}  // namespace hr::desktop
