#include "gameplay/RandomMovement.h"

#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/nav/NavMesh.h"

namespace {

// Room round a wander area that the mesh holds besides, so a walker finds its way round what
// stands at the area's edge.
constexpr float kAreaMargin = 10;

}  // namespace

void RandomMovement::Start() {
    agent = GetComponent<hr::NavMeshAgent>();
    look_ = GetComponent<hr::Visual>();
    // The scene's mesh is built where walkers go, not over the whole level.
    hr::Scene* scene = gameObject().scene();
    if (!scene) return;
    hr::NavMeshSurface& surface = scene->Service<hr::NavMeshSurfaces>().Of(*scene);
    const float reach = range + kAreaMargin;
    const hr::Vec3 room{reach, 0, reach};
    for (const hr::GameObject* place : {&gameObject(), centrePoint.Get()})
        if (place)
            surface.Include(place->transform.position() - room, place->transform.position() + room);
}

void RandomMovement::Update() {
    if (look_) look_->value += static_cast<float>(hr::Time::DeltaTime());
    if (!agent || !centrePoint) return;
    if (agent->remainingDistance() > agent->stoppingDistance) return;
    const hr::Vec3 point =
        centrePoint->transform.position() + hr::Random::insideUnitSphere() * range;
    if (const auto hit = hr::NavMesh::SamplePosition(point, 1.0f, hr::NavMesh::AllAreas))
        agent->SetDestination(*hit);
}
