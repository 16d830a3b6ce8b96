#include "gameplay/CollissionAndTriggerEnter.h"

#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace {

constexpr double kRearmSeconds = 3;

// A truck's colliders sit on untagged parts below its tagged root: the tag that counts is the
// one of the object whose body the collider belongs to (its own object when it has none).
bool Carries(hr::Collider& collider, const std::string& tag) {
    const hr::Rigidbody* body = hr::FindRigidbodyInParents(collider.gameObject());
    return (body ? body->gameObject() : collider.gameObject()).CompareTag(tag);
}

}  // namespace

void CollissionAndTriggerEnter::OnTriggerEnter(hr::Collider& other) {
    if (!isTriggerToBeCalled || !Carries(other, comparingTag)) return;
    isTriggerToBeCalled = false;
    hr::Handle<CollissionAndTriggerEnter> self(this);
    Invoke(
        [self] {
            if (self) self->isTriggerToBeCalled = true;
        },
        kRearmSeconds);
    TriggerCallBack.Invoke();
    if (isDestroyAfterTrigger) hr::Destroy(gameObject());
}

void CollissionAndTriggerEnter::OnTriggerExit(hr::Collider& other) {
    if (Carries(other, comparingTag)) TriggerExitBack.Invoke();
}

void CollissionAndTriggerEnter::OnCollisionEnter(hr::Collision& collision) {
    if (!isCollisionToBeCalled || !collision.collider ||
        !Carries(*collision.collider, comparingTag))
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

void CollissionAndTriggerEnter::OnCollisionExit(hr::Collision& collision) {
    if (collision.collider && Carries(*collision.collider, comparingTag))
        CollisionExitBack.Invoke();
}
