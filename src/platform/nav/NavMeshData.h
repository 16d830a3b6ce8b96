#pragma once
// A navigation mesh: the walkable surface of a level as polygons, built from world-space
// triangles with Recast and queried with Detour. Only src/platform/nav sees those libraries.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace hr {

/// The surfaces a navigation mesh is built from, in world space (y up, metres). Each shape
/// carries an area index (0..15); queries pick areas by a bit mask (bit i = area i).
struct NavMeshGeometry {
    struct Triangles {
        std::vector<Vec3> vertices;
        std::vector<int> indices;  ///< three per triangle, into `vertices`
        int area = 0;
        /// False for an obstacle (a building, a wall): nothing is walked on inside the prism
        /// its vertices span (their outline seen from above, from the lowest to the highest
        /// of them). Only walkable shapes set the mesh's extent.
        bool walkable = true;
    };
    /// An axis-aligned box from `min` to `max`.
    struct Box {
        Vec3 min;
        Vec3 max;
        int area = 0;
    };
    std::vector<Triangles> meshes;
    std::vector<Box> boxes;

    void AddBox(Vec3 min, Vec3 max, int area = 0) { boxes.push_back({min, max, area}); }
    bool Empty() const { return meshes.empty() && boxes.empty(); }
};

/// The agent the mesh is built for and the grid it is sampled on (Recast's voxels).
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;  ///< metres kept free of walls
    float agentHeight = 2.0f;  ///< metres of headroom needed
    float agentClimb = 0.4f;   ///< highest step walked up, metres
    float agentSlope = 45.0f;  ///< steepest walkable slope, degrees
    float cellSize = 0.5f;  ///< horizontal voxel size, metres (builds a 200 m level in tens of ms)
    float cellHeight = 0.1f;     ///< vertical voxel size, metres
    float minRegionArea = 4.0f;  ///< islands smaller than this (square metres) are dropped
    /// A part of the world seen from above (x and z from `min` to `max`; y unused).
    struct Area {
        Vec3 min, max;
    };
    /// When set, only this part of the geometry is built: a large level whose walkers keep
    /// to a few places builds in a fraction of the time.
    std::optional<Area> within;
};

/// Why a build failed (empty when it succeeded).
using NavMeshBuildError = std::string;

class NavMeshWalker;

/// A built navigation mesh and its queries. Queries on an unbuilt mesh find nothing.
class NavMeshData {
  public:
    /// Bit mask of every area.
    static constexpr int AllAreas = -1;
    static constexpr int kMaxArea = 15;

    NavMeshData();
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    /// Builds the mesh from `geometry`, replacing the previous one (agents re-place
    /// themselves). On failure the mesh is empty and the reason is returned.
    NavMeshBuildError Build(const NavMeshGeometry& geometry,
                            const NavMeshBuildSettings& settings = {});
    bool IsBuilt() const;
    /// Counts up with every build, so a walker can tell its mesh was replaced.
    int generation() const { return generation_; }
    int PolygonCount() const;

    /// The nearest point of the mesh within `maxDistance` metres of `point` (a sphere), on a
    /// polygon of one of the `areas`; nothing when there is none.
    std::optional<Vec3> SamplePosition(Vec3 point, float maxDistance, int areas = AllAreas) const;

    Lifetime& lifetime() { return lifetime_; }

  private:
    friend class NavMeshWalker;
    struct Detour;
    std::unique_ptr<Detour> detour_;
    int generation_ = 0;
    Lifetime lifetime_;
};

/// One agent's way over a mesh: where it stands on the mesh and the corridor of polygons to
/// its target. It holds its mesh by handle; once the mesh is gone or rebuilt it is unplaced.
class NavMeshWalker {
  public:
    NavMeshWalker();
    ~NavMeshWalker();
    NavMeshWalker(NavMeshWalker&&) noexcept;
    NavMeshWalker& operator=(NavMeshWalker&&) noexcept;

    /// Puts the walker on the mesh at the nearest point within `searchDistance` metres of
    /// `position` (any area of `areas`); false, and unplaced, when there is none.
    bool Place(NavMeshData& mesh, Vec3 position, float searchDistance, int areas);
    /// True while placed on a mesh that still exists in the build it was placed on.
    bool Placed() const;
    /// Plans the way to the point of the mesh nearest `target`; when the target cannot be
    /// reached the way ends at the nearest reachable point. False when no point of the mesh
    /// is near `target` (within `searchDistance`) or the walker is not placed.
    bool SetTarget(Vec3 target, float searchDistance);
    bool HasPath() const { return hasPath_; }
    void ClearPath();
    /// Moves up to `distance` metres along the way, staying on the mesh; returns the new
    /// position. Stops `stopShort` metres before the end.
    Vec3 Advance(float distance, float stopShort);
    Vec3 position() const;
    /// Length of the rest of the way (0 without a way).
    float RemainingDistance() const;

  private:
    struct Corridor;
    std::unique_ptr<Corridor> corridor_;
    bool hasPath_ = false;
};

}  // namespace hr
