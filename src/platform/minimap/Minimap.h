#pragma once
// The minimap: a map of the level seen from straight above, following a target (the truck).
// Its camera stands over the target at a height between `minimumHeight` and `maximumHeight`
// above it (the zoom), so a higher minimum shows more of the level at the closest zoom.
// Headless it still works out the camera's place every frame, for tests and the renderer.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace hr {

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

  protected:
    void LateUpdate() override;

  private:
    bool LimitsValid() const;

    float zoom_ = -1;  // metres above the target; below 0 until zoomed: the farthest zoom
    Vec3 cameraPosition_;
    bool reportedLimits_ = false;
};

}  // namespace hr
