#pragma once
// Queries against the current runtime's physics world, and what the navigation mesh is made
// from. All of these may be called at any time on the main thread; they see the bodies as the
// last fixed step left them (and any collider added since).
#include <vector>

#include "platform/core/Math.h"

namespace hr {

class Collider;
class Rigidbody;
class Runtime;

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  ///< null for a static collider
};

/// Triangles in world space: three indices into `vertices` per triangle.
struct TriangleSoup {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
};

class Physics {
  public:
    /// m/s²; (0, -9.81, 0) by default.
    static Vec3 gravity();
    static void SetGravity(Vec3 g);

    /// The nearest solid collider along the ray within `maxDistance` metres (triggers are
    /// skipped unless `hitTriggers`); `direction` need not be of length 1.
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit = nullptr,
                        bool hitTriggers = false);
    /// The first solid collider a sphere of `radius` touches when swept along the ray.
    static bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                           RaycastHit* hit = nullptr);

    /// The world geometry of every enabled static solid collider marked `navigationWalkable`
    /// in the loaded scenes (boxes as 12 triangles, round shapes as coarse prisms, meshes and
    /// height fields as they are), for building a navigation mesh.
    static TriangleSoup CollectWalkableGeometry(Runtime& runtime);
    /// The same, and each static solid collider not marked `navigationWalkable` (a building, a
    /// wall) as one entry of `obstacles`: what the mesh must keep clear of.
    static TriangleSoup CollectWalkableGeometry(Runtime& runtime,
                                                std::vector<TriangleSoup>& obstacles);
};

}  // namespace hr
