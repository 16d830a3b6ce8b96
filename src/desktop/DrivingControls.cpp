#include "desktop/DrivingControls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Widgets.h"

namespace hr::desktop {

namespace {

// The shown panel of the scheme `name` under the HUD's controls, or null.
GameObject* Scheme(Runtime& runtime, const char* name) {
    for (const auto& root : runtime.ActiveScene().roots())
        if (GameObject* o = root->FindByPath(std::string("HUD/Controls/") + name);
            o && o->activeInHierarchy())
            return o;
    return nullptr;
}

bool IsHeld(const DrivingInput& in, const GameObject* scheme, const char* name) {
    return scheme && in.held && in.held->parent() == scheme && in.held->name() == name;
}

float Strongest(float a, float b) {
    return std::fabs(a) >= std::fabs(b) ? a : b;
}

}  // namespace

VehicleControls DrivingControls::Apply(Runtime& runtime, const DrivingInput& in, double seconds) {
    VehicleControls c;
    c.throttle = std::max(in.up ? 1.0f : 0.0f, std::clamp(in.padThrottle, 0.0f, 1.0f));
    c.brake = std::max(in.down ? 1.0f : 0.0f, std::clamp(in.padBrake, 0.0f, 1.0f));
    const float keys = (in.right ? 1.0f : 0.0f) - (in.left ? 1.0f : 0.0f);
    // A stick rests a little off its middle: the first 15 % of its travel is nothing.
    const float stick = std::fabs(in.padSteer) < 0.15f
                            ? 0.0f
                            : std::copysign((std::fabs(in.padSteer) - 0.15f) / 0.85f, in.padSteer);
    c.steer = Strongest(keys, std::clamp(stick, -1.0f, 1.0f));
    c.handbrake = in.handbrake || in.padHandbrake ? 1.0f : 0.0f;

    GameObject* touch = Scheme(runtime, "TouchControls");
    GameObject* tilt = Scheme(runtime, "TiltControls");
    GameObject* steer = Scheme(runtime, "SteerControls");
    for (GameObject* scheme : {touch, tilt, steer}) {
        if (IsHeld(in, scheme, "AccelBtn")) c.throttle = 1;
        if (IsHeld(in, scheme, "BrakeBtn")) c.brake = 1;
    }
    if (touch) {
        const float arrows = (IsHeld(in, touch, "RightBtn") ? 1.0f : 0.0f) -
                             (IsHeld(in, touch, "LeftBtn") ? 1.0f : 0.0f);
        c.steer = Strongest(c.steer, arrows);
    }
    if (tilt) {
        if (in.leftButton) c.throttle = 1;
        if (in.rightButton) c.brake = 1;
        if (in.pointerInside && in.width > 0) {
            // Half the window's width from the middle to either side is a full tilt, with a
            // little dead band in the middle.
            const float off = (in.pointerX - in.width / 2) / (in.width * 0.3f);
            const float lean = std::fabs(off) < 0.06f ? 0.0f : std::clamp(off, -1.0f, 1.0f);
            c.steer = Strongest(c.steer, lean);
        }
    }
    if (steer) {
        if (GameObject* wheelObject = steer->FindByPath("SteeringWheel"))
            if (Slider* wheel = wheelObject->GetComponent<Slider>()) {
                if (in.held != wheelObject) {
                    // Let go, the wheel turns back to the middle, as a car's does.
                    const float back = static_cast<float>(seconds) * 2.5f;
                    wheel->SetValueWithoutNotify(MoveTowards(wheel->value(), 0, back));
                }
                c.steer = Strongest(c.steer, std::clamp(wheel->value(), -1.0f, 1.0f));
            }
    }
    const bool driving = c.throttle > 0 || c.brake > 0 || c.steer != 0 || c.handbrake > 0;
    if (driving || wrote_) VehicleInput::Get().player = c;
    wrote_ = driving;
    return c;
}

}  // namespace hr::desktop
