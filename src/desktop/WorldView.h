#pragma once
// What the scene shows behind its canvases, in 3D: the garage's shown truck (the objects
// outside every canvas whose Visual is a tractor unit), in its colour, on its turntable, lit,
// with its shadow.
#include <vector>

#include "desktop/Renderer3D.h"

namespace hr {
class Runtime;
}

namespace hr::desktop {

/// Fills `view` and `items` with the active scene's world; false when it has none to show.
bool BuildWorld(Runtime& runtime, double realSeconds, View3D& view, std::vector<DrawItem>& items);

}  // namespace hr::desktop
