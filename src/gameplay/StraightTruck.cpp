/*
 * Moves the parent of a touched marker tagged Straight to this object's exact pose, then removes
 * the marker so that it cannot trigger the move again. A marker without a parent is ignored, as
 * there is nothing to move.
 */
#include "gameplay/StraightTruck.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"

void StraightTruck::OnTriggerEnter(hr::Collider& other) {
    hr::GameObject& marker = other.gameObject();
    if (!marker.CompareTag("Straight") || !marker.parent()) return;
    marker.parent()->transform.SetPositionAndRotation(gameObject().transform.position(),
                                                      gameObject().transform.rotation());
    hr::Destroy(marker);
    hr::Log::Info("Gameplay: the truck is lined up with the trailer");
}
