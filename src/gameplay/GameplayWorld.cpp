#include "gameplay/GameplayWorld.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

// The pose of `object` in its level: level roots stand at the origin, unturned.
void LocalChain(const hr::GameObject& object, hr::Vec3& position, float& heading) {
    position = {};
    heading = 0;
    for (const hr::GameObject* o = &object; o; o = o->parent()) {
        // Only turns about y appear in levels: compose them as headings.
        const float h = GameplayWorld::Heading(o->transform.localRotation());
        const float r = h * kPi / 180;
        const hr::Vec3 p = position;
        const hr::Vec3 local = o->transform.localPosition();
        position = {local.x + p.x * std::cos(r) + p.z * std::sin(r), local.y + p.y,
                    local.z - p.x * std::sin(r) + p.z * std::cos(r)};
        heading += h;
    }
}

}  // namespace

float GameplayWorld::Heading(hr::Quat q) {
    // The rotated forward axis (0, 0, 1), projected on the ground.
    const float fx = 2 * (q.x * q.z + q.w * q.y);
    const float fz = 1 - 2 * (q.x * q.x + q.y * q.y);
    return std::atan2(fx, fz) * 180 / kPi;
}

hr::Quat GameplayWorld::FromHeading(float degrees) {
    const float h = degrees * kPi / 360;
    return {0, std::sin(h), 0, std::cos(h)};
}

void GameplayWorld::WorldPose(const hr::GameObject& object, hr::Vec3& position,
                              hr::Quat& rotation) {
    float heading = 0;
    LocalChain(object, position, heading);
    rotation = FromHeading(heading);
}

void GameplayWorld::ResetTruck(hr::GameObject& truck, hr::Vec3 position, hr::Quat rotation) {
    truck.transform.SetLocalPositionAndRotation(position, rotation);
}

GameplayWorld::Offset GameplayWorld::ParkingOffset(const hr::GameObject& truck,
                                                   const hr::GameObject& bay) {
    hr::Vec3 t, b;
    float th = 0, bh = 0;
    LocalChain(truck, t, th);
    LocalChain(bay, b, bh);
    const float r = bh * kPi / 180;
    // Sideways distance from the bay's centre line (its forward axis through its centre).
    const float dx = t.x - b.x, dz = t.z - b.z;
    Offset off;
    off.metres = std::fabs(dx * std::cos(r) - dz * std::sin(r));
    float turn = std::fmod(std::fabs(th - bh), 180.0f);
    off.degrees = turn > 90 ? 180 - turn : turn;  // a truck parked nose-in or tail-in is straight
    return off;
}
