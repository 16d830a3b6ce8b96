#include "desktop/DrivingControls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/InputSchemes.h"
#include "platform/vehicle/VehicleControls.h"

namespace hr::desktop {

namespace {

// The shown panel of the HUD's controls that carries the scheme `T`, or null.
template <class T>
T* Scheme(Runtime& runtime, const char* name) {
    for (const auto& root : runtime.ActiveScene().roots())
        if (GameObject* o = root->FindByPath(std::string("HUD/Controls/") + name);
            o && o->activeInHierarchy())
            return o->GetComponent<T>();
    return nullptr;
}

bool IsHeld(const DrivingInput& in, const Component* scheme, const char* name) {
    return scheme && in.held && in.held->parent() == &scheme->gameObject() &&
           in.held->name() == name;
}

}  // namespace

void DrivingControls::Apply(Runtime& runtime, const DrivingInput& in) {
    input_ = in;
    input_.held = nullptr;  // what the pointer holds is the scheme's, told below; not kept
    PedalControls* scheme = nullptr;
    bool tilting = false;
    if (auto* touch = Scheme<TouchSteering>(runtime, "TouchControls")) {
        touch->leftHeld = IsHeld(in, touch, "LeftBtn");
        touch->rightHeld = IsHeld(in, touch, "RightBtn");
        scheme = touch;
    } else if (auto* tilt = Scheme<TiltSteering>(runtime, "TiltControls")) {
        // From the middle of the window to 30 % of its width either side is a full tilt.
        float lean = 0;
        if (in.pointerInside && in.width > 0)
            lean = std::clamp((in.pointerX - in.width / 2) / (in.width * 0.3f), -1.0f, 1.0f);
        tilt->tiltDegrees = lean * tilt->fullTiltDegrees;
        scheme = tilt;
        tilting = true;
    } else if (auto* steer = Scheme<WheelSteering>(runtime, "SteerControls")) {
        if (GameObject* wheelObject = steer->gameObject().FindByPath("SteeringWheel"))
            if (Slider* wheel = wheelObject->GetComponent<Slider>()) {
                // The slider is where the pointer drags the wheel to; the scheme turns it there
                // and back to the middle once let go, and the slider shows where it stands.
                steer->wheelHeld = in.held == wheelObject;
                const float max = steer->maxWheelDegrees;
                steer->Turn(std::clamp(wheel->value(), -1.0f, 1.0f) * max - steer->wheelDegrees());
                // Held, it stands where it is dragged; otherwise it shows whatever steers (the
                // keys, a controller, the autopilot).
                if (!steer->wheelHeld)
                    wheel->SetValueWithoutNotify(VehicleInput::Get().Read().steer);
                else if (max > 0)
                    wheel->SetValueWithoutNotify(steer->wheelDegrees() / max);
            }
        scheme = steer;
    }
    if (scheme) {
        scheme->throttleHeld = IsHeld(in, scheme, "AccelBtn") || (tilting && in.leftButton);
        scheme->brakeHeld = IsHeld(in, scheme, "BrakeBtn") || (tilting && in.rightButton);
    }
}

std::optional<VehicleControls> DrivingControls::Held(float seconds) {
    const DrivingInput& in = input_;
    VehicleControls keys;
    keys.throttle = in.up ? 1.0f : 0.0f;
    keys.brake = in.down ? 1.0f : 0.0f;
    // The keys ease to lock and back as the on-screen arrows do.
    keySteer_ =
        EaseSteering(keySteer_, (in.right ? 1.0f : 0.0f) - (in.left ? 1.0f : 0.0f), seconds);
    keys.steer = keySteer_;
    keys.handbrake = in.handbrake ? 1.0f : 0.0f;
    VehicleControls pad;
    pad.throttle = std::clamp(in.padThrottle, 0.0f, 1.0f);
    pad.brake = std::clamp(in.padBrake, 0.0f, 1.0f);
    // A stick rests a little off its middle: the first 15 % of its travel is nothing.
    const float stick = std::fabs(in.padSteer) < 0.15f
                            ? 0.0f
                            : std::copysign((std::fabs(in.padSteer) - 0.15f) / 0.85f, in.padSteer);
    pad.steer = std::clamp(stick, -1.0f, 1.0f);
    pad.handbrake = in.padHandbrake ? 1.0f : 0.0f;
    const VehicleControls c = Combined(keys, pad);
    if (c == VehicleControls{}) return std::nullopt;
    return c;
}

}  // namespace hr::desktop
