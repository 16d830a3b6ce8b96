/*
 * Keeps local values as the truth and derives world poses from them on demand. Setters write local
 * values and mark the subtree stale; world getters call Refresh, which recomputes a stale pose
 * from the parent's and caches it. World setters go the other way, turning the wanted pose into
 * local values through the parent's current pose. Code that writes a local value directly has to
 * call MarkDirty afterwards, or readers keep getting the old cached pose.
 */
#include "platform/core/Transform.h"

#include <vector>

#include "platform/core/GameObject.h"

namespace hr {

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform : nullptr;
}

void Transform::MarkDirty() {
    // A dirty transform's subtree is dirty already (poses are refreshed top down), so the
    // walk stops there.
    std::vector<Transform*> stack{this};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        ++t->changeCount_;
        // The starting transform is exempt from the stop, so its children are visited, and their
        // change counts rise, even when it was stale already.
        if (t->dirty_ && t != this) continue;
        t->dirty_ = true;
        for (const auto& c : t->owner_->children())
            stack.push_back(&c->transform);
    }
}

// The parent is refreshed first, so a clean transform has only clean ancestors; MarkDirty relies
// on that when it stops at a stale one. The local position is scaled, then rotated, then offset:
// under an unrotated parent at x = 10 with scale 2, local x = 1 lands at world x = 12.
void Transform::Refresh() const {
    if (!dirty_) return;
    if (const Transform* p = parent()) {
        p->Refresh();
        worldRotation_ = (p->worldRotation_ * localRotation_).Normalized();
        worldScale_ = Scale(p->worldScale_, localScale_);
        worldPosition_ =
            p->worldPosition_ + p->worldRotation_ * Scale(p->worldScale_, localPosition_);
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    dirty_ = false;
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(Quat q) {
    localRotation_ = q.Normalized();
    MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkDirty();
}
void Transform::SetLocalPositionAndRotation(Vec3 p, Quat q) {
    localPosition_ = p;
    localRotation_ = q.Normalized();
    MarkDirty();
}

Vec3 Transform::position() const {
    Refresh();
    return worldPosition_;
}
Quat Transform::rotation() const {
    Refresh();
    return worldRotation_;
}
Vec3 Transform::lossyScale() const {
    Refresh();
    return worldScale_;
}

namespace {
// An axis with zero scale gives 0 rather than infinity or NaN: (4, 3, 5) divided by (2, 0, 1) is
// (2, 0, 5).
Vec3 SafeDivide(Vec3 v, Vec3 s) {
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}
}  // namespace

// Undoes the steps of Refresh in reverse order: subtract the parent's position, unrotate, then
// divide by its scale. On an axis where the parent's scale is 0 the requested position can't be
// reached, and the local value becomes 0.
void Transform::SetPosition(Vec3 p) {
    if (const Transform* t = parent())
        localPosition_ = SafeDivide(t->rotation().Inverse() * (p - t->position()), t->lossyScale());
    else
        localPosition_ = p;
    MarkDirty();
}

void Transform::SetRotation(Quat q) {
    if (const Transform* t = parent())
        localRotation_ = (t->rotation().Inverse() * q).Normalized();
    else
        localRotation_ = q.Normalized();
    MarkDirty();
}

// Sets both values before a single MarkDirty, so the subtree is walked once instead of twice.
void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
    if (const Transform* t = parent()) {
        const Quat inv = t->rotation().Inverse();
        localPosition_ = SafeDivide(inv * (p - t->position()), t->lossyScale());
        localRotation_ = (inv * q).Normalized();
    } else {
        localPosition_ = p;
        localRotation_ = q.Normalized();
    }
    MarkDirty();
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    Refresh();
    return worldPosition_ + worldRotation_ * Scale(worldScale_, local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Refresh();
    return SafeDivide(worldRotation_.Inverse() * (world - worldPosition_), worldScale_);
}

// The side of the product picks the axes: multiplied on the right, the turn happens in the
// object's own frame; on the left of the world rotation, about the world axes, after which
// SetRotation converts the result back to local.
void Transform::Rotate(Vec3 eulerDegrees, Space relativeTo) {
    const Quat turn = Quat::Euler(eulerDegrees);
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * turn);
    else
        SetRotation(turn * rotation());
}

// A Self offset is rotated but not scaled, so its length is in world units whatever the object's
// scale.
void Transform::Translate(Vec3 offset, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? rotation() * offset : offset));
}

}  // namespace hr
