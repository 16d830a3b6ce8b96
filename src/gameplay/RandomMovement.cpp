/*
 * Gives the agent a new destination once it is within stopping distance of the last one.
 */
#include "gameplay/RandomMovement.h"

#include "platform/core/Random.h"
#include "platform/nav/NavMesh.h"

void RandomMovement::Start() {
    agent = GetComponent<hr::NavMeshAgent>();
}

void RandomMovement::Update() {
    if (!agent || !centrePoint) return;
    if (agent->remainingDistance() > agent->stoppingDistance) return;
    const hr::Vec3 point =
        centrePoint->transform.position() + hr::Random::insideUnitSphere() * range;
    // Points come from a full sphere, so with range 5 one may lie metres above the mesh, beyond
    // the 1 m search; that pick is dropped.
    if (const auto hit = hr::NavMesh::SamplePosition(point, 1.0f, hr::NavMesh::AllAreas))
        agent->SetDestination(*hit);
}
