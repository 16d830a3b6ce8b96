#pragma once
// A fail zone: the truck entering it loses the level (fail reason 1, half a second later).
#include "platform/core/Component.h"

class LevelFailed : public hr::Component {
  protected:
    void OnTriggerEnter(hr::Collider& other) override;
};
