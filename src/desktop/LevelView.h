#pragma once
// The level in 3D: every active object of the scene drawn from its Visual — the truck and the
// trailer as vehicles on their wheels, gates with their swinging leaves, the bay, fail strips,
// props, buildings, roads and textured ground, arrows and signs (markers faded near the
// camera); an object nobody gave a Visual from its solid colliders, in plain grey — seen by
// the follow camera, with the level's fog;
// while the truck reverses, the path it backs along on the ground. Bodies are drawn between
// their poses of the last two fixed steps (the runtime's interpolation fraction), and the
// camera moves with the body it follows, so a truck glides at any frame rate. The minimap is
// the same world seen from straight above its camera.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "desktop/Painter.h"
#include "desktop/Renderer3D.h"
#include "platform/core/Handle.h"
#include "platform/vehicle/RigView.h"

namespace hr {
class GameObject;
class Runtime;
class Visual;
}  // namespace hr

namespace hr::desktop {

/// The tractor unit the levels drive, standing on its six wheels at rest: its origin on the
/// ground under its middle at `base`, facing +Z, `paint` its cab (the garage shows it).
void AddParkedTractor(const Mat4& base, Color paint, std::vector<DrawItem>& items);

class LevelView {
  public:
    /// Notes every body's pose after a fixed step (the window runs this as a fixed-step hook).
    void RecordPoses(Runtime& runtime);
    /// Fills `view` and `items` when the active scene has a follow camera; false otherwise.
    bool Build(Runtime& runtime, double realSeconds, Renderer3D& renderer, View3D& view,
               std::vector<DrawItem>& items);
    /// The minimap's view of the world built last (false without a minimap that follows
    /// something), and the heading (degrees, 0 up the map) of what it follows.
    bool MapView(Runtime& runtime, View3D& view, float& headingDegrees) const;
    /// The reversing aids of the truck the camera followed in the world built last.
    const ReversingAids& Aids() const { return aids_; }
    /// The places the game marks on the minimap, where they lie on it now.
    static std::vector<MapMark> MapMarks(Runtime& runtime);

  private:
    struct Pose {
        Vec3 position;
        Quat rotation;
    };
    struct Tracked {
        Handle<GameObject> object;
        Pose previous, current;
    };
    // Draws the object's Visual, or (outside every Visual's object) its plain colliders, then
    // its children.
    void Walk(GameObject& object, const Mat4& correction, bool insideModel,
              std::vector<DrawItem>& items);
    void Draw(const Visual& look, const Mat4& world, const Mat4& correction,
              std::vector<DrawItem>& items);
    // The object's solid colliders, in the look's colour and material (grey without one).
    void DrawColliders(const GameObject& object, const Mat4& world, const Visual* look,
                       std::vector<DrawItem>& items);
    Mat4 Correction(const GameObject& body) const;
    void DrawPath(const Mat4& follow, std::vector<DrawItem>& items) const;

    std::map<const GameObject*, Tracked> tracked_;
    float fraction_ = 1;
    Vec3 eye_;
    ReversingAids aids_;
    double time_ = 0;
    Renderer3D* renderer_ = nullptr;
};

}  // namespace hr::desktop
