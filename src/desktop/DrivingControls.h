#pragma once
// The player's driving input, gathered by the window each frame: the keyboard (arrows or WASD,
// space for the handbrake) and a game controller (right trigger, left trigger, left stick,
// south button) make controls of their own; the HUD's on-screen scheme of the saved steering
// kind (the panel's TouchSteering, TiltSteering or WheelSteering) is told what the pointer
// holds:
//   TOUCH  pedals and arrow buttons held with the pointer;
//   TILT   the pointer's horizontal place stands in for tilting the phone; held pedals, or the
//          left and right mouse buttons away from the HUD's controls, are the throttle and the
//          brake;
//   STEER  a steering wheel dragged sideways with the pointer, which turns back to the middle
//          when let go; held pedals.
// The keys' steering eases to lock and back as the on-screen arrows' does. The STEER wheel
// shows whatever steers while it is not held. The keyboard and controller are one source of the
// controls record: the input stage takes what they hold while something is held, and sums it up
// with the on-screen scheme's (the strongest steer wins); left alone, they leave the record to
// the autopilot and scripts.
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

class DrivingControls : public ControlSource {
  public:
    /// Tells the shown scheme what the pointer holds, and keeps what the keyboard and the
    /// controller hold for this frame's input stage (call it before the stage).
    void Apply(Runtime& runtime, const DrivingInput& input);
    /// The keyboard's and the controller's controls, while the player drives with them.
    std::optional<VehicleControls> Held(float seconds) override;

  private:
    DrivingInput input_;
    float keySteer_ = 0;  // the keys' steering, eased
};

}  // namespace hr::desktop
