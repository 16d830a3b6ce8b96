// The hash of every body's state, for comparing runs.
#include "platform/physics/PhysicsWorldImpl.h"

namespace hr {

// Takes the bodies by serial and not by slot, as slots are used again. The comparison is exact to
// the bit, so the smallest difference in a pose or velocity normally changes the result.
std::uint64_t PhysicsWorld::Hash() {
    Impl& m = *impl_;
    std::vector<const BodyRec*> order;
    for (const auto& b : m.bodies)
        if (b.used && b.inWorld) order.push_back(&b);
    std::sort(order.begin(), order.end(),
              [](const BodyRec* x, const BodyRec* y) { return x->serial < y->serial; });
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    auto mix = [&h](float f) {
        if (f == 0) f = 0;  // -0 and 0 hash alike
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            // The bytes are taken by shifting, lowest first, so the byte order of the machine does
            // not matter.
            h ^= (bits >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    for (const BodyRec* b : order) {
        // This is the pose of the centre of mass, not of the object's origin.
        const btTransform& t = b->body->getWorldTransform();
        const btQuaternion q = t.getRotation();
        for (float f :
             {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(), q.x(), q.y(), q.z(), q.w(),
              b->body->getLinearVelocity().x(), b->body->getLinearVelocity().y(),
              b->body->getLinearVelocity().z(), b->body->getAngularVelocity().x(),
              b->body->getAngularVelocity().y(), b->body->getAngularVelocity().z()})
            mix(f);
    }
    return h;
}

std::string PhysicsWorld::HashHex() {
    static const char* digits = "0123456789abcdef";
    std::uint64_t h = Hash();
    std::string s(16, '0');
    // Fills from the right, four bits at a time, and keeps leading zeros: 0x2f ends in 2f after
    // fourteen zeros.
    for (int i = 15; i >= 0; --i, h >>= 4)
        s[i] = digits[h & 15];
    return s;
}

}  // namespace hr
