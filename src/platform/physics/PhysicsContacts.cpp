// Contact delivery: the touches of a step compared with the last step's, and the enters and
// exits given to the components of both colliders.
#include "platform/physics/PhysicsWorldImpl.h"

namespace hr {

// Calls the contact notices of components (a friend of Component).
class ContactDispatch {
  public:
    static void TriggerEnter(Component& c, Collider& other) { c.OnTriggerEnter(other); }
    static void TriggerExit(Component& c, Collider& other) { c.OnTriggerExit(other); }
    static void CollisionEnter(Component& c, Collision& col) { c.OnCollisionEnter(col); }
    static void CollisionExit(Component& c, Collision& col) { c.OnCollisionExit(col); }
};

// The velocity of the collider's body at a world point, spin included; Bullet wants the point
// relative to the centre of mass. A collider without a body in the world counts as still.
Vec3 PhysicsWorld::Impl::VelocityAt(const ColliderRec& r, Vec3 point) {
    if (r.owner < 0 || !bodies[r.owner].inWorld) return {};
    const btRigidBody& b = *bodies[r.owner].body;
    return V(b.getVelocityInLocalPoint(B(point) - b.getCenterOfMassPosition()));
}

// Looks both colliders up by slot and generation, and drops the notice if either is gone.
void PhysicsWorld::Impl::Deliver(const Touch& t, bool enter) {
    const ColliderRec* ra = ColliderAt(t.a, t.genA);
    const ColliderRec* rb = ColliderAt(t.b, t.genB);
    if (ra && rb) Deliver(t, enter, ra->handle, rb->handle);
}

// A notice may destroy either collider, so the handles are tested again before each component is
// called and before the second side gets its turn.
void PhysicsWorld::Impl::Deliver(const Touch& t, bool enter, Handle<Collider> ha,
                                 Handle<Collider> hb) {
    if (!ha || !hb) return;
    if (t.trigger) {
        ToComponents(*ha, enter ? "OnTriggerEnter" : "OnTriggerExit", [&](Component& c) {
            if (!hb) return;
            enter ? ContactDispatch::TriggerEnter(c, *hb) : ContactDispatch::TriggerExit(c, *hb);
        });
        if (!ha || !hb) return;
        ToComponents(*hb, enter ? "OnTriggerEnter" : "OnTriggerExit", [&](Component& c) {
            if (!ha) return;
            enter ? ContactDispatch::TriggerEnter(c, *ha) : ContactDispatch::TriggerExit(c, *ha);
        });
        return;
    }
    auto side = [&](Handle<Collider>& self, Handle<Collider>& other, int selfSlot, int otherSlot,
                    Vec3 normal) {
        if (!self || !other) return;
        ToComponents(*self, enter ? "OnCollisionEnter" : "OnCollisionExit", [&](Component& c) {
            if (!other || !self) return;
            Collision col;
            col.collider = other.Get();
            col.thisCollider = self.Get();
            col.gameObject = &other->gameObject();
            col.rigidbody = other->attachedRigidbody();
            // The other's velocity less one's own: 3 against 1 along an axis gives 2, and the
            // other side sees -2.
            col.relativeVelocity = VelocityAt(colliders[otherSlot], t.point) -
                                   VelocityAt(colliders[selfSlot], t.point);
            if (enter) {
                col.impulse = normal * t.impulse;
                col.contacts.push_back({t.point, normal, t.separation});
            }
            enter ? ContactDispatch::CollisionEnter(c, col)
                  : ContactDispatch::CollisionExit(c, col);
        });
    };
    side(ha, hb, t.a, t.b, t.normal);
    // The second side gets the normal reversed, so each collider sees it from its own point of
    // view.
    side(hb, ha, t.b, t.a, -t.normal);
}

void PhysicsWorld::Impl::DeliverContacts() {
    std::vector<ForcedExit> exits;
    // Swapped out first, because a notice may remove a collider and queue more exits; those wait
    // for the next delivery.
    exits.swap(forcedExits);
    for (const ForcedExit& e : exits)
        Deliver(e.touch, false, e.a, e.b);
    // Compare with the last step: both lists are sorted by the pair's serials.
    std::vector<Touch> now = found;
    const std::vector<Touch> before = std::move(touching);
    // The walk uses local copies, since ForgetTouches can erase from touching and found while
    // notices run.
    touching = now;
    size_t i = 0, k = 0;
    // Walks both lists together. With A and B before and B and C now, A gets an exit, C an enter,
    // and B, present in both, gets nothing.
    while (i < before.size() || k < now.size()) {
        if (k == now.size() || (i < before.size() && before[i].Before(now[k]))) {
            Deliver(before[i++], false);
        } else if (i == before.size() || now[k].Before(before[i])) {
            Deliver(now[k++], true);
        } else {
            ++i;
            ++k;
        }
    }
}

// Queues an exit for each current touch of the slot, with handles, as the record is about to be
// reset. Erasing the touches keeps the next comparison from sending the exit twice.
void PhysicsWorld::Impl::ForgetTouches(int slot) {
    auto gone = [&](const Touch& t) { return t.a == slot || t.b == slot; };
    for (const Touch& t : touching)
        if (gone(t)) forcedExits.push_back({t, colliders[t.a].handle, colliders[t.b].handle});
    std::erase_if(touching, gone);
    std::erase_if(found, gone);
}

}  // namespace hr
