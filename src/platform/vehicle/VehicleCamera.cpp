/*
 * Turns the target's heading and position into a camera pose once per frame. The heading is eased
 * first and the place is derived from it; a restart skips both easings for one frame.
 */
#include "platform/vehicle/VehicleCamera.h"

#include <cmath>

#include "platform/core/Time.h"

namespace hr {

void VehicleCamera::LateUpdate() {
    GameObject* t = target.Get();
    if (!t) return;
    const Vec3 fwd = t->transform.forward();
    const float targetHeading = std::atan2(fwd.x, fwd.z) * kRadToDeg;
    const float dt = static_cast<float>(Time::DeltaTime());
    if (restart_) {
        heading_ = targetHeading;
    } else {
        float diff = std::fmod(targetHeading - heading_ + 540.0f, 360.0f) - 180.0f;
        heading_ += diff * (1 - std::exp(-rotationSmoothing * dt));
    }
    const Quat yaw = Quat::AngleAxis(heading_, Vec3::Up());
    const Vec3 focus = t->transform.position() + Vec3::Up() * lookHeight;
    const Vec3 place =
        t->transform.position() - yaw * Vec3::Forward() * distance + Vec3::Up() * height;
    Transform& self = gameObject().transform;
    // The exponential share makes easing independent of frame rate: at 4 per second, 0.1 s closes
    // 33% of the gap.
    const Vec3 pos =
        restart_ ? place : Lerp(self.position(), place, 1 - std::exp(-positionSmoothing * dt));
    restart_ = false;
    self.SetPositionAndRotation(pos, Quat::LookRotation(focus - pos));
}

}  // namespace hr
