/*
 * Moves an object over its scene's navigation mesh by driving a walker that holds the planned way.
 * Update() and SetDestination() both go through EnsurePlaced() first, which puts the walker back
 * on the mesh when its place is lost or other code moved the object, and then plans the wanted
 * destination again.
 */
#include "platform/nav/NavMeshAgent.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/nav/NavMesh.h"

namespace hr {

namespace {

// Farther than this from where the agent last put its object, someone else moved it.
constexpr float kMovedElsewhere = 1e-3f;

Vec3 WorldPosition(const GameObject& object) {
    return object.transform.position();
}

void SetWorldPosition(GameObject& object, Vec3 p) {
    object.transform.SetPosition(p);
}

}  // namespace

bool NavMeshAgent::EnsurePlaced() {
    const Vec3 here = WorldPosition(gameObject());
    // The distance test counts only after the agent has written a position. If it wrote x = 4 and
    // now finds x = 9, the 5 m gap means the object was moved, so it is placed anew from there.
    if (walker_.Placed() && !(wroteOnce_ && (here - lastWritten_).Length() > kMovedElsewhere))
        return true;
    wroteOnce_ = false;
    Scene* scene = gameObject().scene();
    NavMeshData* mesh = scene ? NavMesh::ForScene(*scene) : nullptr;
    if (mesh && walker_.Place(*mesh, here, kPlaceDistance, areaMask)) {
        reportedOffMesh_ = false;
        // Placing drops the old way, so a destination still wanted has to be planned again from
        // the new position.
        if (wantsDestination_) walker_.SetTarget(destination_, kDestinationDistance);
        return true;
    }
    if (!reportedOffMesh_) {
        reportedOffMesh_ = true;
        Log::Error("NavMeshAgent on " + gameObject().Path() + ": no navigation mesh within " +
                   std::to_string(static_cast<int>(kPlaceDistance)) +
                   " m of it; it stays where it is");
    }
    return false;
}

bool NavMeshAgent::SetDestination(Vec3 target) {
    if (!EnsurePlaced() || !walker_.SetTarget(target, kDestinationDistance)) return false;
    // Recorded only after planning succeeds, so a refused target does not replace the earlier
    // destination.
    destination_ = target;
    wantsDestination_ = true;
    return true;
}

void NavMeshAgent::ResetPath() {
    walker_.ClearPath();
    wantsDestination_ = false;
    destination_ = WorldPosition(gameObject());
}

void NavMeshAgent::Update() {
    if (!EnsurePlaced() || !walker_.HasPath()) return;
    const float step = static_cast<float>(Time::DeltaTime()) * speed;
    // A step of 0, as with stopped time, moves nothing; the negated comparison also turns away
    // NaN.
    if (!(step > 0) || !std::isfinite(step)) return;
    const Vec3 to = walker_.Advance(step, stoppingDistance);
    SetWorldPosition(gameObject(), to);
    lastWritten_ = to;
    wroteOnce_ = true;
}

}  // namespace hr
