/*
 * Keeps the trailer listed in the runtime's VehicleSystem while it is enabled. The truck is looked
 * up through the joint on each call, so a changed connected body is picked up at once.
 */
#include "platform/vehicle/Trailer.h"

#include "platform/core/Runtime.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSystem.h"

namespace hr {

VehicleController* Trailer::tractor() const {
    const auto* joint = GetComponent<ConfigurableJoint>();
    Rigidbody* truck = joint ? joint->connectedBody.Get() : nullptr;
    return truck ? truck->GetComponent<VehicleController>() : nullptr;
}

void Trailer::OnEnable() {
    runtime().Service<VehicleSystem>().Add(*this);
}

void Trailer::OnDisable() {
    // Without the service there is no list to leave.
    if (auto* s = runtime().FindService<VehicleSystem>()) s->Remove(*this);
}

}  // namespace hr
