#pragma once
// What the scene shows behind its canvases: the objects outside every canvas that carry a
// picture (the garage's trucks) drawn in their room, centred on the screen.
#include "desktop/Painter.h"

namespace hr {
class Runtime;
}

namespace hr::desktop {

/// Draws the active scene's world pictures; nothing when it has none.
void DrawWorld(Runtime& runtime, const Painter& painter, float width, float height);

}  // namespace hr::desktop
