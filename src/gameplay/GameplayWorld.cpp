#include "gameplay/GameplayWorld.h"

#include <cmath>
#include <vector>

#include "gameplay/AttachTrailor.h"
#include "platform/audio/Audio.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/RenderSettings.h"
#include "platform/vehicle/VehicleCamera.h"

float GameplayWorld::Heading(hr::Quat q) {
    return hr::HeadingDegrees(q * hr::Vec3::Forward());
}

hr::Quat GameplayWorld::FromHeading(float degrees) {
    return hr::Quat::AngleAxis(degrees, hr::Vec3::Up());
}

void GameplayWorld::WorldPose(const hr::GameObject& object, hr::Vec3& position,
                              hr::Quat& rotation) {
    position = object.transform.position();
    rotation = object.transform.rotation();
}

void GameplayWorld::ResetTruck(hr::GameObject& truck, hr::Vec3 position, hr::Quat rotation) {
    if (hr::Rigidbody* body = truck.GetComponent<hr::Rigidbody>()) {
        body->SetVelocity({});
        body->SetAngularVelocity({});
    }
    if (hr::VehicleCamera* camera = hr::FindObjectOfType<hr::VehicleCamera>())
        camera->RestartFollowing();
    truck.transform.SetPositionAndRotation(position, rotation);
    // A coupled trailer (a child of the truck) comes along: straight behind it, at rest.
    std::vector<AttachTrailor*> couplings;
    truck.GetComponentsInChildren<AttachTrailor>(couplings, false);
    for (AttachTrailor* coupling : couplings)
        coupling->Straighten();
}

void GameplayWorld::FollowTruck(hr::GameObject& truck) {
    if (hr::VehicleCamera* camera = hr::FindObjectOfType<hr::VehicleCamera>()) {
        camera->target = &truck;
        camera->RestartFollowing();
    }
}

GameplayWorld::Offset GameplayWorld::ParkingOffset(const hr::GameObject& truck,
                                                   const hr::GameObject& bay) {
    // Sideways distance from the bay's centre line (its forward axis through its centre).
    const hr::Vec3 local = bay.transform.InverseTransformPoint(truck.transform.position());
    Offset off;
    off.metres = std::fabs(local.x);
    const float turn = std::fmod(
        std::fabs(Heading(truck.transform.rotation()) - Heading(bay.transform.rotation())), 180.0f);
    off.degrees = turn > 90 ? 180 - turn : turn;  // nose-in or tail-in, both stand straight
    return off;
}

void GameplayWorld::RemoveOtherModes(std::vector<GameplayMode>& modes, size_t played) {
    for (size_t m = 0; m < modes.size(); ++m)
        if (m != played)
            for (LevelInfo& other : modes[m].levels)
                if (other.levelObject) hr::Destroy(*other.levelObject);
}

void GameplayWorld::ShowMode(const std::vector<GameplayMode>& modes, size_t played,
                             hr::Minimap* minimap) {
    // Modes may share an environment: every other one is hidden before this one shows.
    for (const GameplayMode& other : modes)
        if (other.environment) other.environment->SetActive(false);
    const GameplayMode& mode = modes[played];
    if (mode.environment) mode.environment->SetActive(true);
    if (minimap) {
        minimap->maximumHeight = mode.entry.minimapMaximumHeight;
        minimap->minimumHeight = mode.entry.minimapMinimumHeight;
    }
    hr::RenderSettings::SetFog(true);
    hr::RenderSettings::SetFogColor(mode.entry.fog);
}

void GameplayWorld::KeepLevel(const std::vector<LevelInfo>& levels, int index) {
    for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
        const hr::Handle<hr::GameObject>& o = levels[static_cast<size_t>(i)].levelObject;
        if (!o) continue;
        if (i == index)
            o->SetActive(true);
        else
            hr::Destroy(*o);
    }
}

hr::GameObject& GameplayWorld::SpawnTruck(const TruckTemplate& truck, const LevelInfo& level,
                                          hr::Minimap* minimap) {
    hr::Vec3 position;
    hr::Quat rotation;
    if (level.spawnPosition) WorldPose(*level.spawnPosition, position, rotation);
    hr::GameObject& spawned = truck.Instantiate(position, rotation);
    if (minimap && !minimap->target) minimap->target = &spawned;
    FollowTruck(spawned);
    return spawned;
}

void GameplayWorld::MuteTruck(hr::GameObject& truck) {
    std::vector<hr::AudioSource*> sounds;
    truck.GetComponentsInChildren<hr::AudioSource>(sounds, false);
    for (hr::AudioSource* s : sounds)
        s->mute = true;
}

std::optional<GameplayWorld::Offset> GameplayWorld::ParkedIn(const LevelInfo& level,
                                                             const hr::GameObject* trailer,
                                                             const hr::GameObject* truck) {
    const hr::GameObject* parked = trailer ? trailer : truck;
    if (!level.finishZone || !parked) return std::nullopt;
    return ParkingOffset(*parked, *level.finishZone);
}
