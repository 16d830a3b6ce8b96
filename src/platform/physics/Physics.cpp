/*
 * Forwards each call to a physics world and keeps no state of its own: gravity and the casts go to
 * the world PhysicsWorld::Get() returns, while both geometry collectors use the world of the
 * runtime they are given.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld.h"

namespace hr {

Vec3 Physics::gravity() {
    return PhysicsWorld::Get().gravity();
}

void Physics::SetGravity(Vec3 g) {
    PhysicsWorld::Get().SetGravity(g);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit,
                      bool hitTriggers) {
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, hit, hitTriggers);
}

bool Physics::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                         RaycastHit* hit) {
    return PhysicsWorld::Get().SphereCast(origin, radius, direction, maxDistance, hit);
}

TriangleSoup Physics::CollectWalkableGeometry(Runtime& runtime) {
    TriangleSoup soup;
    runtime.Service<PhysicsWorld>().CollectWalkableGeometry(soup);
    return soup;
}

TriangleSoup Physics::CollectWalkableGeometry(Runtime& runtime,
                                              std::vector<TriangleSoup>& obstacles) {
    TriangleSoup soup;
    // Passing the list is what asks the world for obstacles; the overload above omits it and gets
    // the walkable surfaces alone.
    runtime.Service<PhysicsWorld>().CollectWalkableGeometry(soup, &obstacles);
    return soup;
}

}  // namespace hr
