#pragma once
// What the scene shows behind its canvases, in 3D: the garage's shown truck on its turntable
// (the objects outside every canvas that carry a truck's picture), lit, with its shadow.
#include <vector>

#include "desktop/Renderer3D.h"

namespace hr {
class Runtime;
}

namespace hr::desktop {

/// Fills `view` and `items` with the active scene's world; false when it has none to show.
bool BuildWorld(Runtime& runtime, double realSeconds, View3D& view, std::vector<DrawItem>& items);

/// A truck with a trailer, `colour` its cab, standing on the ground at `base` facing +X.
void AddTruck(const Mat4& base, Color colour, std::vector<DrawItem>& items);

}  // namespace hr::desktop
