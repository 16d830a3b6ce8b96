#pragma once
// What a collision callback is told: the other side of the touch. Everything here lives for
// the call only; keep handles, not these pointers.
#include <vector>

#include "platform/core/Math.h"

namespace hr {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vec3 point;        ///< world position of the touch
    Vec3 normal;       ///< world direction from the other side towards this one
    float separation;  ///< metres, negative while the two overlap
};

struct Collision {
    Collider* collider = nullptr;        ///< the other side's collider
    Rigidbody* rigidbody = nullptr;      ///< the other collider's body, null when it is static
    GameObject* gameObject = nullptr;    ///< the other collider's object
    Collider* thisCollider = nullptr;    ///< this side's collider
    Vec3 relativeVelocity;               ///< the other side's velocity minus this side's, m/s
    Vec3 impulse;                        ///< total impulse of the touch in the step, N·s
    std::vector<ContactPoint> contacts;  ///< empty on an exit

    /// The other collider's root object (where "Player" sits on a truck).
    GameObject& root() const;
    Transform& transform() const;
};

}  // namespace hr
