#pragma once
// The alignment point: when the truck's alignment marker (tagged "Straight") enters, the
// truck is put at this point's pose and the marker removed, so each truck is aligned once.
#include "platform/core/Component.h"

class StraightTruck : public hr::Component {
  protected:
    void OnTriggerEnter(hr::Collider& other) override;
};
