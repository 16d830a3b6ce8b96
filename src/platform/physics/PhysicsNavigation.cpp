// What the navigation mesh is made of: the static colliders as triangles.
#include "platform/physics/PhysicsWorldImpl.h"

namespace hr {

namespace {
// Turns colliders that belong to no body into world-space triangles: walkable ones share one soup,
// the others, when asked for, get a soup each. CollectWalkableGeometry flushes pending builds,
// walks the collider records and picks a conversion by Bullet shape type. Concave shapes stream
// their triangles through SoupWriter, boxes give corners and faces, and other convex shapes are
// approximated by a ring. Indices count from the soup's current vertex count, so shapes can be
// appended one after another.
struct SoupWriter : btTriangleCallback {
    TriangleSoup* out;
    btTransform pose;
    void processTriangle(btVector3* tri, int, int) override {
        const int base = static_cast<int>(out->vertices.size());
        for (int i = 0; i < 3; ++i) {
            out->vertices.push_back(V(pose * tri[i]));
            out->indices.push_back(base + i);
        }
    }
};
}  // namespace

void PhysicsWorld::CollectWalkableGeometry(TriangleSoup& walkable,
                                           std::vector<TriangleSoup>* obstacles) {
    Impl& m = *impl_;
    m.Flush();
    for (auto& c : m.colliders) {
        // An owner of 0 or more is a body slot, so only colliders outside bodies pass, and only
        // with a built object whose pose can be read.
        if (!c.used || !c.object || c.owner >= 0 || c.ptr->isTrigger()) continue;
        // Leaving here keeps the next statement from dereferencing a null obstacles.
        if (!c.ptr->navigationWalkable && !obstacles) continue;
        // A reference into obstacles holds only until the next emplace_back, so it must not
        // outlive this pass of the loop.
        TriangleSoup& out =
            c.ptr->navigationWalkable ? walkable : obstacles->emplace_back(TriangleSoup{});
        const btTransform pose = c.object->getWorldTransform();
        btCollisionShape* shape = c.shape.shape.get();
        if (auto* concave = dynamic_cast<btConcaveShape*>(shape)) {
            SoupWriter w;
            w.out = &out;
            w.pose = pose;
            // processAllTriangles reports what overlaps the given bounds, so huge ones ask for the
            // whole shape.
            const btVector3 big(1e9f, 1e9f, 1e9f);
            concave->processAllTriangles(&w, -big, big);
            continue;
        }
        // Convex shapes: their hull as triangles of a coarse ring (boxes exactly).
        if (auto* box = dynamic_cast<btBoxShape*>(shape)) {
            const btVector3 h = box->getHalfExtentsWithoutMargin();
            const int base = static_cast<int>(out.vertices.size());
            // Bits 0, 1 and 2 of i choose the +x, +y and +z side: corner 5 (binary 101) is +x, -y,
            // +z. The face table relies on this numbering.
            for (int i = 0; i < 8; ++i)
                out.vertices.push_back(
                    V(pose * btVector3(i & 1 ? h.x() : -h.x(), i & 2 ? h.y() : -h.y(),
                                       i & 4 ? h.z() : -h.z())));
            // Counter-clockwise seen from outside: -X, +X, -Y, +Y, -Z, +Z.
            static const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                            {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
            // Each quad splits along its first diagonal: 0, 4, 6, 2 becomes 0, 4, 6 and 0, 6, 2.
            for (const auto& f : faces)
                for (int t : {f[0], f[1], f[2], f[0], f[2], f[3]})
                    out.indices.push_back(base + t);
            continue;
        }
        if (auto* convex = dynamic_cast<btConvexShape*>(shape)) {
            // A prism of 12 sides between the shape's lowest and highest points.
            btVector3 lo, hi;
            // Bounds are taken in the shape's own space, because pose is applied to each ring
            // point later.
            convex->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 mid = (lo + hi) * 0.5f;
            const float rx = (hi.x() - lo.x()) * 0.5f, rz = (hi.z() - lo.z()) * 0.5f;
            const int base = static_cast<int>(out.vertices.size());
            constexpr int kSides = 12;
            for (int i = 0; i < kSides; ++i) {
                const float a = 2 * kPi * i / kSides;
                const float x = mid.x() + rx * std::cos(a), z = mid.z() + rz * std::sin(a);
                // Bottom and top points alternate: side i has its bottom at base + 2 * i and its
                // top one after.
                out.vertices.push_back(V(pose * btVector3(x, lo.y(), z)));
                out.vertices.push_back(V(pose * btVector3(x, hi.y(), z)));
            }
            for (int i = 0; i < kSides; ++i) {
                const int j = (i + 1) % kSides;
                const int b0 = base + 2 * i, t0 = b0 + 1, b1 = base + 2 * j, t1 = b1 + 1;
                for (int v : {b0, t0, t1, b0, t1, b1})
                    out.indices.push_back(v);
                if (i >= 2) {  // caps as fans from side 0
                    for (int v : {base + 1, base + 2 * j + 1, base + 2 * (j - 1) + 1})
                        out.indices.push_back(v);
                    for (int v : {base, base + 2 * (j - 1), base + 2 * j})
                        out.indices.push_back(v);
                }
            }
        }
    }
}

}  // namespace hr
