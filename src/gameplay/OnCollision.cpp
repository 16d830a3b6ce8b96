/*
 * Keeps the prop's body kinematic until the truck hits it, then leaves it to the physics and
 * schedules its removal.
 */
#include "gameplay/OnCollision.h"

#include "platform/core/Runtime.h"
#include "platform/physics/Collision.h"

void OnCollision::Start() {
    rb = GetComponent<hr::Rigidbody>();
    if (rb) rb->SetKinematic(true);
}

void OnCollision::OnCollisionEnter(hr::Collision& hit) {
    if (!hit.gameObject || !hit.root().CompareTag("Player")) return;
    if (rb) rb->SetKinematic(false);
    if (collision) collision->Play();
    // A second hit within the five seconds schedules a second removal, so the handle is tested
    // when the call runs.
    hr::Handle<hr::GameObject> prop(&gameObject());
    Invoke(
        [prop] {
            if (prop) hr::Destroy(*prop);
        },
        5);
}
