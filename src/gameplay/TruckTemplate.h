#pragma once
// A truck template: what the level scene creates a truck from, at a pose. The root of what it
// makes is tagged "Player", its coupling collider "Attach" and its alignment marker
// "Straight".
#include <functional>
#include <string>

#include "platform/core/GameObject.h"

struct TruckTemplate {
    std::string name;
    /// Creates the truck as a root object of the active scene at `position` and `rotation`.
    std::function<hr::GameObject&(hr::Vec3 position, hr::Quat rotation)> Instantiate;
};
