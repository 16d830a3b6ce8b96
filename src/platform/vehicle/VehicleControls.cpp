#include "platform/vehicle/VehicleControls.h"

#include <cmath>

#include "platform/core/Math.h"
#include "platform/core/Runtime.h"

namespace hr {

VehicleInput& VehicleInput::Get() {
    return Of(Runtime::Get());
}

VehicleInput& VehicleInput::Of(Runtime& runtime) {
    VehicleInput& input = runtime.Service<VehicleInput>();
    if (input.scene_ != runtime.SceneSwitches()) {
        input.player = {};
        input.scene_ = runtime.SceneSwitches();
    }
    return input;
}

VehicleControls VehicleInput::Read() const {
    const VehicleControls& c = overridden_ ? override_ : player;
    auto unit = [](float v) { return std::isfinite(v) ? Clamp01(v) : 0.0f; };
    return {unit(c.throttle), unit(c.brake), std::isfinite(c.steer) ? Clamp(c.steer, -1, 1) : 0.0f,
            unit(c.handbrake)};
}

}  // namespace hr
