#pragma once
// One truck of the garage's catalogue, in catalogue order.
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"

struct PlayerInfo {
    std::string name;                         ///< shown, and saved with the lock state
    hr::Handle<hr::GameObject> playerObject;  ///< the truck model shown in the garage
    int coinsPrice = 0;
    bool isLocked = true;  ///< true until bought; the catalogue gives the initial value
    float speed = 0;       ///< 0..100; the bar shows value / 100
    float brakes = 0;
    float control = 0;
};
