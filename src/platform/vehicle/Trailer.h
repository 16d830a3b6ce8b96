#pragma once
// A trailer: while enabled (from coupling on) its wheels follow the truck it is joined to:
// they brake when the truck brakes and hold still when the truck is parked. The truck is the
// connected body of the ConfigurableJoint on the trailer's object.
#include "platform/core/Component.h"

namespace hr {

class VehicleController;

class Trailer : public Component {
  public:
    /// N·m on each trailer wheel at full brake.
    float brakeTorque = 6000;
    /// The truck pulling it (through the joint's connected body), or null.
    VehicleController* tractor() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class VehicleSystem;
};

}  // namespace hr
