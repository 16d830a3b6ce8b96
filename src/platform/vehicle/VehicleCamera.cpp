#include "platform/vehicle/VehicleCamera.h"

#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/core/Time.h"

namespace hr {

void VehicleCamera::LateUpdate() {
    GameObject* t = target.Get();
    if (!t) return;
    const RigState rig = ReadRig(*t);
    reversing_ = rig.reversing && view != CameraView::Top;
    const CameraAim wanted = AimCamera(view, rig, distance, height, lookHeight);
    const float dt = static_cast<float>(Time::DeltaTime());
    // The pivot and the point looked at are kept as offsets from the truck, so they move
    // with it at once and only a change of view eases.
    const Vec3 truck = rig.truckPosition;
    if (restart_) {
        aim_ = wanted;
    } else {
        const float turn = 1 - std::exp(-rotationSmoothing * dt);
        const float move = 1 - std::exp(-positionSmoothing * dt);
        aim_.yawDegrees += std::remainder(wanted.yawDegrees - aim_.yawDegrees, 360.0f) * turn;
        aim_.distance = LerpF(aim_.distance, wanted.distance, move);
        aim_.height = LerpF(aim_.height, wanted.height, move);
        aim_.pivot = truck + Lerp(pivotOffset_, wanted.pivot - truck, move);
        aim_.focus = truck + Lerp(focusOffset_, wanted.focus - truck, move);
    }
    pivotOffset_ = aim_.pivot - truck;
    focusOffset_ = aim_.focus - truck;
    restart_ = false;
    const Vec3 eye = aim_.Eye();
    gameObject().transform.SetPositionAndRotation(eye, Quat::LookRotation(aim_.focus - eye));
}

void NextCameraView(Runtime& runtime) {
    if (VehicleCamera* camera = runtime.FindObjectOfType<VehicleCamera>()) camera->NextView();
}

}  // namespace hr
