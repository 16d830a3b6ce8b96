#pragma once
// The navigation mesh of a scene. A scene's mesh lives on its NavMeshSurface component, so it
// dies with the scene; the scene-scoped service NavMeshSurfaces finds it. A scene without a
// surface gets one (on a root object "NavMesh") the first time an agent or a sample needs a
// mesh, and the mesh is built then, from the walkable static geometry of the loaded scenes.
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/nav/NavMeshData.h"

namespace hr {

class Scene;

/// Holds and builds one scene's navigation mesh.
class NavMeshSurface : public Component {
  public:
    NavMeshBuildSettings buildSettings;
    /// Surfaces walked on besides the loaded scenes' static solid colliders (those marked
    /// `navigationWalkable` are walked on, the others are obstacles the mesh keeps clear of).
    NavMeshGeometry extraGeometry;

    /// Widens `buildSettings.within` to hold the rectangle from `min` to `max` (x and z), so
    /// a mesh limited to where its agents go holds this place too; a mesh built already is
    /// built again when next needed.
    void Include(Vec3 min, Vec3 max);
    /// Builds the mesh now. False when it cannot be built: one error line names the scene
    /// and the object, the mesh is empty and agents on it stay where they are.
    bool BuildNavMesh();
    /// The mesh, built on the first call; null when the build failed (reported once).
    NavMeshData* Mesh();
    /// The mesh as it is, built or not.
    NavMeshData& data() { return data_; }
    bool BuildAttempted() const { return attempted_; }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    NavMeshData data_;
    bool attempted_ = false;
};

/// The scene-scoped service that finds the scene's surface.
class NavMeshSurfaces {
  public:
    /// The surface of `scene`, made on a new root object "NavMesh" when it has none.
    NavMeshSurface& Of(Scene& scene);
    void Register(NavMeshSurface& surface);
    void Unregister(NavMeshSurface& surface);

  private:
    std::vector<Handle<NavMeshSurface>> surfaces_;
};

/// Queries on the active scene's mesh.
class NavMesh {
  public:
    static constexpr int AllAreas = NavMeshData::AllAreas;

    /// The nearest point of the active scene's mesh within `maxDistance` metres of `point`,
    /// on one of `areas` (bit i = area i); nothing when there is none or no mesh could be built.
    static std::optional<Vec3> SamplePosition(Vec3 point, float maxDistance, int areas = AllAreas);
    /// The mesh of `scene`, built on first use; null when it cannot be built.
    static NavMeshData* ForScene(Scene& scene);
};

}  // namespace hr
