#pragma once
// An object that walks its scene's navigation mesh: give it a destination and every frame it
// moves `speed` metres per second of game time along the shortest way, around walls, until it
// is `stoppingDistance` from the destination. It stands still while the time scale is 0.
#include <limits>

#include "platform/core/Component.h"
#include "platform/nav/NavMeshData.h"

namespace hr {

class NavMeshAgent : public Component {
  public:
    /// Metres per second of game time.
    float speed = 3.5f;
    /// Degrees per second the agent turns towards where it walks.
    float angularSpeed = 120.0f;
    /// The agent stops this many metres before its destination.
    float stoppingDistance = 0.0f;
    /// Areas it may walk (bit i = area i).
    int areaMask = NavMeshData::AllAreas;

    /// How far from the mesh the agent may stand and still be put on it, and how far from the
    /// mesh a destination may lie, in metres.
    static constexpr float kPlaceDistance = 2.0f;
    static constexpr float kDestinationDistance = 5.0f;

    /// Plans the way to `target` (the point of the mesh nearest it; the nearest reachable
    /// point when it cannot be reached). False when the agent is not on a mesh or no mesh lies
    /// near `target`; the agent then keeps what it was doing.
    bool SetDestination(Vec3 target);
    /// The point the agent is walking to (where it is while it has no destination).
    Vec3 destination() const { return destination_; }
    /// Metres along the way still to walk; 0 without a way.
    float remainingDistance() const { return walker_.RemainingDistance(); }
    bool hasPath() const { return walker_.HasPath(); }
    /// True while the agent stands on its scene's mesh.
    bool isOnNavMesh() const { return walker_.Placed(); }
    /// Stops walking and forgets the way.
    void ResetPath();

  protected:
    void Update() override;

  private:
    bool EnsurePlaced();

    NavMeshWalker walker_;
    Vec3 destination_;
    bool wantsDestination_ = false;  // a destination to plan again once (re)placed
    Vec3 lastWritten_;
    bool wroteOnce_ = false;
    bool reportedOffMesh_ = false;
};

}  // namespace hr
