#pragma once
// What the level scene asks of the world around the truck: poses, the truck's reset, the
// follow camera, and how well the truck stands in a bay.
#include <optional>
#include <vector>

#include "gameplay/GameplayMode.h"
#include "gameplay/LevelInfo.h"
#include "gameplay/TruckTemplate.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/minimap/Minimap.h"

class GameplayWorld {
  public:
    /// The world position and rotation of `object`.
    static void WorldPose(const hr::GameObject& object, hr::Vec3& position, hr::Quat& rotation);
    /// Stops the truck (its body's velocities to zero) and puts it at the pose, a coupled
    /// trailer straight behind it and at rest too; the follow camera starts following again.
    static void ResetTruck(hr::GameObject& truck, hr::Vec3 position, hr::Quat rotation);
    /// ResetTruck at the pose of `spawn` (the level's spawn point).
    static void ResetTruck(hr::GameObject& truck, const hr::GameObject& spawn) {
        ResetTruck(truck, spawn.transform.position(), spawn.transform.rotation());
    }
    /// The follow camera of the scene (if any) takes the truck as its target.
    static void FollowTruck(hr::GameObject& truck);

    /// Removes the level objects of every mode but `played`: they are never played here.
    static void RemoveOtherModes(std::vector<GameplayMode>& modes, size_t played);
    /// Shows the scenery of `played` alone and takes its fog and, on `minimap`, its heights.
    static void ShowMode(const std::vector<GameplayMode>& modes, size_t played,
                         hr::Minimap* minimap);
    /// Activates level `index`'s object and removes every other level's.
    static void KeepLevel(const std::vector<LevelInfo>& levels, int index);
    /// A new truck from `truck` at the pose of `level`'s spawn point, followed by the camera
    /// and, when it has no target yet, by `minimap`.
    static hr::GameObject& SpawnTruck(const TruckTemplate& truck, const LevelInfo& level,
                                      hr::Minimap* minimap);
    /// Silences every sound of the truck's active objects (as its win shows).
    static void MuteTruck(hr::GameObject& truck);

    /// How far the truck stands from a bay's centre line, and how far it is turned from it.
    struct Offset {
        float metres = 0;
        float degrees = 0;
    };
    static Offset ParkingOffset(const hr::GameObject& truck, const hr::GameObject& bay);
    /// How what the level parks stands in its finish bay now: the trailer when it has one,
    /// else the truck; none on a level without a bay or with nothing to park.
    static std::optional<Offset> ParkedIn(const LevelInfo& level, const hr::GameObject* trailer,
                                          const hr::GameObject* truck);
    /// The heading (degrees about y, 0 facing +z, positive turning right) of a rotation.
    static float Heading(hr::Quat rotation);
    /// The rotation of a heading.
    static hr::Quat FromHeading(float degrees);
};
