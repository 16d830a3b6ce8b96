#pragma once
// What the level scene asks of the world around the truck: poses, the truck's reset, the
// follow camera, and how well the truck stands in a bay.
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

class GameplayWorld {
  public:
    /// The world position and rotation of `object`.
    static void WorldPose(const hr::GameObject& object, hr::Vec3& position, hr::Quat& rotation);
    /// Stops the truck (its body's velocities to zero) and puts it at the pose, a coupled
    /// trailer straight behind it and at rest too; the follow camera starts following again.
    static void ResetTruck(hr::GameObject& truck, hr::Vec3 position, hr::Quat rotation);
    /// The follow camera of the scene (if any) takes the truck as its target.
    static void FollowTruck(hr::GameObject& truck);

    /// How far the truck stands from a bay's centre line, and how far it is turned from it.
    struct Offset {
        float metres = 0;
        float degrees = 0;
    };
    static Offset ParkingOffset(const hr::GameObject& truck, const hr::GameObject& bay);
    /// The heading (degrees about y, 0 facing +z, positive turning right) of a rotation.
    static float Heading(hr::Quat rotation);
    /// The rotation of a heading.
    static hr::Quat FromHeading(float degrees);
};
