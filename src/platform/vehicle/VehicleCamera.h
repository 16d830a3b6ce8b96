#pragma once
// The follow camera: its object sits `distance` metres behind and `height` metres above the
// target and looks at it, easing after it each frame (in LateUpdate). Headless it computes its
// pose all the same, so tests and the renderer see the same camera.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace hr {

class VehicleCamera : public Component {
  public:
    Handle<GameObject> target;
    float distance = 12;          ///< third-person distance behind the target, m
    float height = 4.5f;          ///< third-person height above it, m
    float lookHeight = 1.5f;      ///< the point looked at, above the target's origin
    float positionSmoothing = 4;  ///< 1/s: how quickly the camera closes in on its place
    float rotationSmoothing = 6;  ///< 1/s: how quickly it turns after the target's heading
    float fieldOfView = 60;       ///< vertical, degrees

    /// Jumps straight behind the target at the next update, as after a reset.
    void RestartFollowing() { restart_ = true; }

  protected:
    void Start() override { restart_ = true; }
    void LateUpdate() override;

  private:
    bool restart_ = true;
    float heading_ = 0;
};

}  // namespace hr
