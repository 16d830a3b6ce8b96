/*
 * Finds, builds and queries the navigation mesh of a scene. A query goes from NavMesh through the
 * scene's NavMeshSurfaces service to a surface, whose Mesh() builds on first need from the
 * collected geometry and hands out the data, or null after a failed build. Surfaces add themselves
 * to the service's list when they wake and leave it when destroyed; the list holds handles. The
 * flag attempted_ keeps a failed build from being repeated at each query, and Include clears it to
 * force a new one.
 */
#include "platform/nav/NavMesh.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"

namespace hr {

namespace {

std::string SceneName(const GameObject& object) {
    const Scene* scene = object.scene();
    return scene ? scene->name() : std::string();
}

}  // namespace

void NavMeshSurface::Awake() {
    if (Scene* scene = gameObject().scene()) scene->Service<NavMeshSurfaces>().Register(*this);
}

void NavMeshSurface::OnDestroy() {
    if (Scene* scene = gameObject().scene())
        if (NavMeshSurfaces* surfaces = scene->FindService<NavMeshSurfaces>())
            surfaces->Unregister(*this);
}

bool NavMeshSurface::BuildNavMesh() {
    // Set before the build, so a failure counts as an attempt too and Mesh() does not try again.
    attempted_ = true;
    NavMeshGeometry geometry = extraGeometry;
    // The loaded scenes' ground, roads and roofs to walk on; buildings and walls to keep clear
    // of.
    std::vector<TriangleSoup> obstacles;
    TriangleSoup walkable = Physics::CollectWalkableGeometry(runtime(), obstacles);
    if (!walkable.indices.empty())
        geometry.meshes.push_back({std::move(walkable.vertices), std::move(walkable.indices)});
    for (TriangleSoup& o : obstacles)
        geometry.meshes.push_back({std::move(o.vertices), std::move(o.indices), 0, false});
    const NavMeshBuildError error = data_.Build(geometry, buildSettings);
    if (error.empty()) {
        Log::Info("Navigation mesh of scene \"" + SceneName(gameObject()) +
                  "\" built: " + std::to_string(data_.PolygonCount()) + " polygons");
        return true;
    }
    Log::Error("Navigation mesh of scene \"" + SceneName(gameObject()) + "\" (" +
               gameObject().Path() + ") cannot be built: " + error +
               "; agents stay where they are");
    return false;
}

void NavMeshSurface::Include(Vec3 min, Vec3 max) {
    // Without an area yet, it starts as this rectangle; otherwise it only grows. An x range of 0
    // to 10 given 8 to 15 becomes 0 to 15. Heights are set to 0, as Build limits x and z alone.
    NavMeshBuildSettings::Area& area =
        buildSettings.within ? *buildSettings.within
                             : buildSettings.within.emplace(NavMeshBuildSettings::Area{min, max});
    area.min = {std::min(area.min.x, min.x), 0, std::min(area.min.z, min.z)};
    area.max = {std::max(area.max.x, max.x), 0, std::max(area.max.z, max.z)};
    attempted_ = false;
}

NavMeshData* NavMeshSurface::Mesh() {
    if (!attempted_) BuildNavMesh();
    return data_.IsBuilt() ? &data_ : nullptr;
}

NavMeshSurface& NavMeshSurfaces::Of(Scene& scene) {
    for (const auto& handle : surfaces_)
        if (NavMeshSurface* s = handle.Get(); s && s->gameObject().scene() == &scene) return *s;
    // Later calls find this surface through the handle its Awake registers.
    return scene.CreateObject("NavMesh").AddComponent<NavMeshSurface>();
}

void NavMeshSurfaces::Register(NavMeshSurface& surface) {
    std::erase_if(surfaces_, [](const Handle<NavMeshSurface>& h) { return !h; });
    surfaces_.emplace_back(&surface);
}

void NavMeshSurfaces::Unregister(NavMeshSurface& surface) {
    std::erase_if(surfaces_,
                  [&](const Handle<NavMeshSurface>& h) { return !h || h.Get() == &surface; });
}

std::optional<Vec3> NavMesh::SamplePosition(Vec3 point, float maxDistance, int areas) {
    NavMeshData* mesh = ForScene(Runtime::Get().ActiveScene());
    return mesh ? mesh->SamplePosition(point, maxDistance, areas) : std::nullopt;
}

NavMeshData* NavMesh::ForScene(Scene& scene) {
    return scene.Service<NavMeshSurfaces>().Of(scene).Mesh();
}

}  // namespace hr
