/*
 * Registers the joint with the physics world while it is enabled and takes it out again when it is
 * disabled or destroyed.
 */
#include "platform/physics/ConfigurableJoint.h"

#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld.h"

namespace hr {

ConfigurableJoint::~ConfigurableJoint() {
    if (worldSlot_ >= 0)
        if (auto* w = runtime().FindService<PhysicsWorld>()) w->Remove(*this);
}

void ConfigurableJoint::OnEnable() {
    runtime().Service<PhysicsWorld>().Add(*this);
}

void ConfigurableJoint::OnDisable() {
    if (auto* w = runtime().FindService<PhysicsWorld>()) w->Remove(*this);
}

}  // namespace hr
