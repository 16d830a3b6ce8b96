#pragma once
// The follow camera: it orbits the rig it follows (the target truck and its coupled trailer)
// in one of three views the player cycles (follow, high, top; see AimCamera), easing after the
// place the view aims for each frame (in LateUpdate): the orbit's turn at
// `rotationSmoothing`, its distance, height and the point looked at at `positionSmoothing`,
// so a change of view swings round the rig instead of through it. While the truck reverses
// the follow and high views turn round or rise to show what the rig backs into, and come
// back once it drives on. Headless it computes its pose all the same, so tests and the
// renderer see the same camera.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/vehicle/RigView.h"

namespace hr {

class Runtime;

class VehicleCamera : public Component {
  public:
    Handle<GameObject> target;
    float distance = 12;          ///< third-person distance behind the target, m
    float height = 4.5f;          ///< third-person height above it, m
    float lookHeight = 1.5f;      ///< the point looked at, above the target's origin
    float positionSmoothing = 4;  ///< 1/s: how quickly the camera closes in on its place
    float rotationSmoothing = 6;  ///< 1/s: how quickly it turns after the target's heading
    float fieldOfView = 60;       ///< vertical, degrees
    CameraView view = CameraView::Follow;

    /// The next view of follow, high and top (the camera key and button).
    void NextView() { view = static_cast<CameraView>((static_cast<int>(view) + 1) % kCameraViews); }
    /// The active view's name ("follow", "high", "top", "reverse").
    std::string viewName() const { return CameraViewName(view, reversing_); }
    /// Jumps straight to its place at the next update, as after a reset.
    void RestartFollowing() { restart_ = true; }

  protected:
    void Start() override { restart_ = true; }
    void LateUpdate() override;

  private:
    bool restart_ = true;
    bool reversing_ = false;
    CameraAim aim_;
    Vec3 pivotOffset_, focusOffset_;  // from the truck
};

/// Cycles the view of the active scene's follow camera, if it has one (the camera key, the
/// controller's button, the HUD's CameraBtn).
void NextCameraView(Runtime& runtime);

}  // namespace hr
