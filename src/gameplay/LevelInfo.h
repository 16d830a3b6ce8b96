#pragma once
// One level of the level scene, filled by the scene from its level file.
#include <cstdint>
#include <string>
#include <vector>

#include "gameplay/AttachTrailor.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"

/// A point of a level's route: the autopilot drives through the points in order, forward or
/// backwards, and the guidance arrows point along them.
struct RoutePoint {
    hr::Vec3 position;
    bool reverse = false;  ///< reached by backing up
    float speedKmh = 0;    ///< the speed to hold on the way there; 0 the autopilot's default
};

struct LevelInfo {
    /// Root of everything that belongs to the level; empty when its file could not be read.
    hr::Handle<hr::GameObject> levelObject;
    /// Where and how the truck is placed at start and on reset.
    hr::Handle<hr::GameObject> spawnPosition;
    bool isTimeBased = false;
    float timeInMinutes = 0;
    std::int32_t coinsReward = 0;
    /// The objective; may carry rich-text tags.
    std::string levelObjText;

    /// The route of the autopilot and the guidance arrows.
    std::vector<RoutePoint> route;
    /// Seconds the autopilot took, shown as the level's par time (0: none known).
    float parSeconds = 0;
    /// The finish bay, for the parking report (empty when the level has none).
    hr::Handle<hr::GameObject> finishZone;
    /// The trailer's coupling (empty on a level without a trailer).
    hr::Handle<AttachTrailor> trailer;
};
