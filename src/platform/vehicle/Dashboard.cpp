/*
 * Each frame the text is rebuilt from the controller of whatever the follow camera targets; a
 * missing camera, target or controller gives speed 0 and neutral, and a text that is null is
 * skipped.
 */
#include "platform/vehicle/Dashboard.h"

#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/locale/Catalogue.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace hr {

std::string GearLetter(int gear, bool canControl) {
    if (gear == 0 || !canControl) return Tr("hud.gear.neutral");
    return Tr(gear < 0 ? "hud.gear.reverse" : "hud.gear.drive");
}

std::string SpeedText(float speedKmh) {
    // A NaN or infinite speed shows as 0, because lround has no usable result for it; -12.6 shows
    // as 13.
    const long kmh = std::isfinite(speedKmh) ? std::lround(std::fabs(speedKmh)) : 0;
    return Tr("hud.speed", {{"speed", kmh}});
}

void Dashboard::Update() {
    const VehicleCamera* camera = runtime().FindObjectOfType<VehicleCamera>();
    const GameObject* truck = camera ? camera->target.Get() : nullptr;
    const VehicleController* v = truck ? truck->GetComponent<VehicleController>() : nullptr;
    if (speedometer) speedometer->text = SpeedText(v ? v->speedKmh() : 0);
    if (gear) gear->text = GearLetter(v ? v->gear() : 0, v && v->canControl);
}

}  // namespace hr
