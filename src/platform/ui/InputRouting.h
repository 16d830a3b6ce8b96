#pragma once
// Who a press reaches. Canvases are drawn lowest sorting order first (equal orders in scene
// order: the active scene's, then the survivors'), and inside a canvas every object before its
// children and its later siblings. A shown modal screen (the pause screen, a loading screen, a
// dialog) takes every press aimed at anything drawn before it, wherever on the screen: only
// its own widgets and what is drawn over it still take input. The window's pointer, the
// automation's clicks and Button::Press all ask here.
#include <vector>

#include "platform/core/Component.h"

namespace hr {

class Canvas;
class Runtime;

/// Marks a screen that covers what is drawn below it while it is active.
class ModalScreen : public Component {};

/// The enabled root canvases (no canvas above them) in drawing order.
std::vector<Canvas*> CanvasesInDrawOrder(const Runtime& runtime);

/// True when `a` is drawn before `b`; false when either is outside every canvas.
bool DrawnBefore(const GameObject& a, const GameObject& b);

/// The shown modal screen drawn over `object` (and not holding it), or null.
const GameObject* CoveringScreen(const GameObject& object);

/// True when no shown modal screen is drawn over `object`.
inline bool InputReaches(const GameObject& object) {
    return CoveringScreen(object) == nullptr;
}

}  // namespace hr
