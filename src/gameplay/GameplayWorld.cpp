/*
 * Stops, moves and measures the truck, and points the scene's follow camera at it. Nothing is
 * remembered between calls: the truck's body, the camera and the trailer couplings are looked up
 * each time, and one that is not there is skipped. Rotations are compared by heading alone, so a
 * truck tilted by the ground still measures as straight.
 */
#include "gameplay/GameplayWorld.h"

#include <cmath>
#include <vector>

#include "gameplay/AttachTrailor.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody.h"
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
    // Collected after the move above, because each trailer is lined up with wherever the truck
    // stands by then.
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
    // Folding by 180 also absorbs the wrap of headings: 170 against -175 differs by 345, which
    // leaves 165 and then 15 below. The result stays within 0 to 90.
    const float turn = std::fmod(
        std::fabs(Heading(truck.transform.rotation()) - Heading(bay.transform.rotation())), 180.0f);
    off.degrees = turn > 90 ? 180 - turn : turn;  // nose-in or tail-in, both stand straight
    return off;
}
