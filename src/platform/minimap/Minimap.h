#pragma once
// The minimap: a map of the level seen from straight above, following a target (the truck).
// Its camera stands over the target at a height between `minimumHeight` and `maximumHeight`
// above it (the zoom), so a higher minimum shows more of the level at the closest zoom.
// Headless it still works out the camera's place every frame, for tests and the renderer.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace hr {

/// A place marked on the map (the next point of the way, the destination), in its colour. The
/// destination is also told apart by its shape (a square, where the next point is a dot), for
/// players who do not tell the colours apart.
struct MapPin {
    Vec3 at;
    Color colour;
    bool destination = false;
};

/// Where a place lies on the map: `x` towards the world's +x (right), `y` towards its +z (up),
/// 1 at the round map's edge. A place beyond the edge is put on the edge along its bearing, with
/// `onMap` false, so the map shows an arrow there pointing at it.
struct MapPlace {
    float x = 0, y = 0;
    bool onMap = true;
};

class Minimap : public Component {
  public:
    /// Metres above the target at the farthest and the closest zoom.
    float maximumHeight = 80.0f;
    float minimumHeight = 10.0f;
    /// What the map follows; while it is empty the camera stays where it was.
    Handle<GameObject> target;

    /// Zooms out by `metres` (in when negative), within the height limits.
    void Zoom(float metres);
    /// The camera's height above the target (the farthest zoom until zoomed), within the limits.
    float height() const;
    /// Where the map camera stands, looking straight down.
    Vec3 cameraPosition() const { return cameraPosition_; }
    /// Metres from the map's middle to its edge at the current zoom.
    float viewRadius() const;
    /// Where `world` lies on the map now.
    MapPlace Place(Vec3 world) const;

    /// The places the game marks on the map, set afresh as the way goes on.
    std::vector<MapPin> pins;

  protected:
    void LateUpdate() override;

  private:
    bool LimitsValid() const;

    float zoom_ = -1;  // metres above the target; below 0 until zoomed: the farthest zoom
    Vec3 cameraPosition_;
    bool reportedLimits_ = false;
};

}  // namespace hr
