/*
 * Turns physics contacts into configured events, with separate flags for triggers and collisions.
 * An accepted entry clears its flag before the event is raised, so further entries are ignored
 * until a three-second delayed call sets it again. Exits are passed on with no check of flag or
 * tag.
 */
#include "gameplay/CollissionAndTriggerEnter.h"

#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace {
constexpr double kRearmSeconds = 3;
}

void CollissionAndTriggerEnter::OnTriggerEnter(hr::Collider& other) {
    if (!isTriggerToBeCalled || !other.gameObject().CompareTag(comparingTag)) return;
    isTriggerToBeCalled = false;
    // The delayed call can outlive this component, which may be destroyed a few lines below, so it
    // goes through a handle.
    hr::Handle<CollissionAndTriggerEnter> self(this);
    Invoke(
        [self] {
            if (self) self->isTriggerToBeCalled = true;
        },
        kRearmSeconds);
    TriggerCallBack.Invoke();
    if (isDestroyAfterTrigger) hr::Destroy(gameObject());
}

void CollissionAndTriggerEnter::OnTriggerExit(hr::Collider&) {
    TriggerExitBack.Invoke();
}

void CollissionAndTriggerEnter::OnCollisionEnter(hr::Collision& collision) {
    if (!isCollisionToBeCalled || !collision.gameObject ||
        !collision.gameObject->CompareTag(comparingTag))
        return;
    isCollisionToBeCalled = false;
    hr::Handle<CollissionAndTriggerEnter> self(this);
    Invoke(
        [self] {
            if (self) self->isCollisionToBeCalled = true;
        },
        kRearmSeconds);
    CollisionCallBack.Invoke();
    if (isDestroyAfterCollision) hr::Destroy(*this);
}

void CollissionAndTriggerEnter::OnCollisionExit(hr::Collision&) {
    CollisionExitBack.Invoke();
}
