#pragma once
// Keeps the rig in the level: the level's edge is walled, and a truck that still drops below
// the level's ground (through a gap, over a wall) is put back on the route at rest, with one
// log line: at the spawn point before the trailer is coupled, afterwards at the route point
// nearest to where it fell, facing the way the route goes there.
#include <vector>

#include "gameplay/AttachTrailor.h"
#include "gameplay/LevelInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class RouteKeeper : public hr::Component {
  public:
    /// A truck whose root is lower than this (metres) has fallen out of the level.
    float floorY = -10;
    hr::Handle<hr::GameObject> spawnPoint;
    /// The level's route; the trailer is coupled on the way to its first point.
    std::vector<RoutePoint> route;
    /// The level's trailer coupling; empty on a level without a trailer.
    hr::Handle<AttachTrailor> trailer;

  protected:
    void FixedUpdate() override;

  private:
    // Where a truck that fell at `fellAt` goes back to.
    void PlaceFor(hr::Vec3 fellAt, hr::Vec3& position, hr::Quat& rotation) const;
};
