/*
 * Setters and lifecycle notices store values and tell the physics world about them; no Bullet
 * shape is made here. OnEnable registers the collider, and a setter writes its field and calls
 * Changed(), after which the world rebuilds the shape at its next flush. The world writes
 * worldSlot_, which is -1 while the collider is not registered, so a setter then only stores.
 * Whichever of OnDisable, OnDestroy and the destructor comes first takes the collider out.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace hr {

Collider::~Collider() {
    // A set slot means the world still holds a raw pointer to this object, so it has to let go
    // before the memory does.
    if (worldSlot_ >= 0)
        if (auto* w = runtime().FindService<PhysicsWorld>()) w->Remove(*this);
}

void Collider::OnEnable() {
    runtime().Service<PhysicsWorld>().Add(*this);
}

void Collider::OnDisable() {
    if (auto* w = runtime().FindService<PhysicsWorld>()) w->Remove(*this);
}

void Collider::OnDestroy() {
    OnDisable();
}

void Collider::Changed() {
    if (worldSlot_ >= 0)
        if (auto* w = runtime().FindService<PhysicsWorld>()) w->Changed(*this);
}

void Collider::SetTrigger(bool trigger) {
    isTrigger_ = trigger;
    Changed();
}

void Collider::SetCenter(Vec3 c) {
    center_ = c;
    Changed();
}

void Collider::SetFriction(float f) {
    if (!std::isfinite(f) || f < 0) {
        Log::Error("Physics: collider '" + gameObject().Path() +
                   "' was given a friction that is not a number of 0 or more; it stays");
        return;
    }
    friction_ = f;
    Changed();
}

void Collider::SetBounciness(float b) {
    if (!std::isfinite(b)) return;
    // 1.4 is stored as 1 and -0.2 as 0, while NaN and infinity were turned away above and keep the
    // old value.
    bounciness_ = Clamp01(b);
    Changed();
}

Rigidbody* Collider::attachedRigidbody() const {
    return FindRigidbodyInParents(gameObject());
}

// The world checks sizes when it builds the shape, so a bad size gets its error line with
// the object's name there, once.
void BoxCollider::SetSize(Vec3 s) {
    size_ = s;
    Changed();
}

void SphereCollider::SetRadius(float r) {
    radius_ = r;
    Changed();
}

void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    Changed();
}

void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    Changed();
}

void CapsuleCollider::SetDirection(int axis) {
    direction_ = axis;
    Changed();
}

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    Changed();
}

void HeightFieldCollider::SetHeights(int columns, int rows, float cellSize,
                                     std::vector<float> heights) {
    columns_ = columns;
    rows_ = rows;
    cellSize_ = cellSize;
    heights_ = std::move(heights);
    Changed();
}

GameObject& Collision::root() const {
    return gameObject->Root();
}

Transform& Collision::transform() const {
    return gameObject->transform;
}

}  // namespace hr
