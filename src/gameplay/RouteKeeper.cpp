/*
 * Compares the truck's height with `floorY` on every physics step and, once it is below, has
 * `PlaceFor` choose a pose and resets the truck there. `PlaceFor` starts from the spawn pose and
 * replaces it only when a coupled rig, or a level without a trailer, has a usable route segment.
 */
#include "gameplay/RouteKeeper.h"

#include <cmath>
#include <cstdio>

#include "gameplay/GameplayController.h"
#include "gameplay/GameplayWorld.h"
#include "platform/core/Log.h"

void RouteKeeper::PlaceFor(hr::Vec3 fellAt, hr::Vec3& position, hr::Quat& rotation) const {
    if (spawnPoint) GameplayWorld::WorldPose(*spawnPoint, position, rotation);
    const bool coupled = !trailer || trailer->coupled();
    if (!coupled || route.size() < 2) return;
    // The points driven with the trailer: every one after the first. Each is faced along the
    // segment that ends there (the other way where that segment is driven backwards).
    float best = INFINITY;
    for (size_t i = 1; i < route.size(); ++i) {
        const hr::Vec3 at = route[i].position;
        const hr::Vec3 along = at - route[i - 1].position;
        // A segment with no length on the ground gives no heading, so its end point is passed
        // over.
        if (along.x == 0 && along.z == 0) continue;
        const float dx = at.x - fellAt.x, dz = at.z - fellAt.z;
        // Squared distance is enough to compare points; on a tie the earlier one stays.
        const float distance = dx * dx + dz * dz;
        if (distance >= best) continue;
        best = distance;
        float heading = hr::HeadingDegrees(along);
        // A segment heading 90° but driven in reverse places the truck at 270°.
        if (route[i].reverse) heading += 180;
        // Only x and z come from the route; the height stays the spawn point's.
        position = {at.x, position.y, at.z};
        rotation = GameplayWorld::FromHeading(heading);
    }
}

void RouteKeeper::FixedUpdate() {
    GameplayController* controller = GameplayController::Instance.Get();
    hr::GameObject* truck = controller ? controller->spawnedPlayer.Get() : nullptr;
    if (!truck || !(truck->transform.position().y < floorY)) return;
    // Kept before the reset moves the truck, because the log line below reports where it fell.
    const hr::Vec3 fellAt = truck->transform.position();
    hr::Vec3 position;
    hr::Quat rotation;
    PlaceFor(fellAt, position, rotation);
    GameplayWorld::ResetTruck(*truck, position, rotation);
    char line[128];
    std::snprintf(line, sizeof line,
                  "Gameplay: the truck fell off the level at (%.0f, %.0f); it is back on the route",
                  static_cast<double>(fellAt.x), static_cast<double>(fellAt.z));
    hr::Log::Info(line);
}
