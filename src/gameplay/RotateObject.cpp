/*
 * Adds one fixed turn per Update: at 60 frames a second, 0.5 degrees makes 30 degrees a second.
 */
#include "gameplay/RotateObject.h"

void RotateObject::Update() {
    gameObject().transform.Rotate({0, 0, speed}, hr::Space::Self);
}
