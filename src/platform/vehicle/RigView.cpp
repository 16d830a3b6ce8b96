#include "platform/vehicle/RigView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/vehicle/Trailer.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/WheelCollider.h"

namespace hr {

namespace {

// The unit direction of a heading, and the way it turns as the heading grows (to the right).
Vec3 Along(float degrees) {
    const float a = degrees * kDegToRad;
    return {std::sin(a), 0, std::cos(a)};
}
Vec3 Across(float degrees) {
    const float a = degrees * kDegToRad;
    return {std::cos(a), 0, -std::sin(a)};
}

float HeadingOf(const GameObject& o) {
    return HeadingDegrees(o.transform.forward());
}

// The trailer coupled to the truck, if any.
const Trailer* CoupledTrailer(const GameObject& truck) {
    const auto* controller = truck.GetComponent<VehicleController>();
    std::vector<Trailer*> trailers;
    truck.GetComponentsInChildren<Trailer>(trailers);
    for (const Trailer* t : trailers)
        if (t->enabled() && controller && t->tractor() == controller) return t;
    return nullptr;
}

}  // namespace

Vec3 CameraAim::Eye() const {
    return pivot - Along(yawDegrees) * distance + Vec3::Up() * height;
}

RigState ReadRig(const GameObject& truck) {
    RigState rig;
    rig.truckPosition = truck.transform.position();
    rig.truckHeading = HeadingOf(truck);
    if (const auto* controller = truck.GetComponent<VehicleController>())
        rig.reversing = controller->gear() < 0;
    if (const Trailer* t = CoupledTrailer(truck)) {
        rig.trailer = true;
        rig.trailerPosition = t->gameObject().transform.position();
        rig.trailerHeading = HeadingOf(t->gameObject());
        if (const auto* joint = t->GetComponent<ConfigurableJoint>())
            rig.foldDegrees = joint->angularYLimit;
    }
    return rig;
}

ReversingAids AidsFor(const GameObject& truck) {
    ReversingAids aids;
    const auto* controller = truck.GetComponent<VehicleController>();
    const RigState rig = ReadRig(truck);
    if (!controller || !controller->canControl || !rig.reversing) return aids;
    aids.shown = true;
    aids.trailer = rig.trailer;
    aids.foldDegrees = rig.foldDegrees;
    aids.path = PredictBacking(rig, ReadGeometry(truck), controller->steerAngle(), 16, 0.8f,
                               rig.foldDegrees);
    if (rig.trailer) {
        aids.hitchDegrees = HitchAngleDegrees(rig.truckHeading, rig.trailerHeading);
        aids.warning = HitchWarning(aids.hitchDegrees, rig.foldDegrees);
    }
    return aids;
}

CameraAim AimCamera(CameraView view, const RigState& rig, float distance, float height,
                    float lookHeight) {
    const Vec3 up = Vec3::Up();
    const Vec3 ahead = Along(rig.truckHeading);
    // The rig's back end: the trailer's, or the truck's own about 4 m behind its middle.
    const Vec3 back =
        rig.trailer ? rig.trailerPosition - Along(rig.trailerHeading) * (rig.trailerLength / 2)
                    : rig.truckPosition - ahead * 4.0f;
    CameraAim aim;
    aim.pivot = rig.truckPosition;
    aim.yawDegrees = rig.truckHeading;
    aim.distance = distance;
    aim.height = height;
    aim.focus = rig.truckPosition + up * lookHeight;
    if (view == CameraView::Top) {
        // Over the middle of the rig, the truck's nose up the screen.
        aim.pivot = (rig.truckPosition + back) * 0.5f;
        aim.distance = 2;
        aim.height = rig.trailer ? 42.0f : 28.0f;
        aim.focus = aim.pivot;
        return aim;
    }
    if (rig.reversing && rig.trailer) {
        // Risen over the trailer's front, looking back past its back end at where it goes.
        const Vec3 trailerAhead = Along(rig.trailerHeading);
        aim.pivot = back;
        aim.yawDegrees = rig.trailerHeading + 180;
        aim.distance = rig.trailerLength;
        aim.height = view == CameraView::High ? 20.0f : 15.0f;
        aim.focus = back - trailerAhead * 7.0f;
        return aim;
    }
    if (rig.reversing) {
        // Turned round over the truck's nose, looking down past the hitch.
        aim.yawDegrees = rig.truckHeading + 180;
        aim.distance = 7;
        aim.height = view == CameraView::High ? 12.0f : 9.0f;
        aim.focus = rig.truckPosition - ahead * 6.0f;
        return aim;
    }
    if (view == CameraView::High) {
        aim.distance = distance + (rig.trailer ? 6.0f : 4.0f);
        aim.height = std::max(height, 4.5f) * 2.6f;
    }
    if (rig.trailer) {
        // High enough over the trailer's roof to see the cab beyond it, looking at a point
        // ahead of the cab at the roof's height, so the line of sight clears the trailer.
        aim.height = std::max(aim.height, rig.trailerHeight + 5);
        aim.focus = rig.truckPosition + ahead * 8.0f + up * rig.trailerHeight;
    }
    return aim;
}

std::string CameraViewName(CameraView view, bool reversing) {
    if (view == CameraView::Top) return "top";
    if (reversing) return "reverse";
    return view == CameraView::High ? "high" : "follow";
}

RigGeometry ReadGeometry(const GameObject& truck) {
    RigGeometry g;
    const auto* controller = truck.GetComponent<VehicleController>();
    if (!controller || controller->wheels().size() < 2) return g;
    float front = -1e9f;
    for (const WheelCollider* w : controller->wheels())
        front = std::max(front, w->gameObject().transform.localPosition().z);
    float rear = 0;
    int driven = 0;
    for (const WheelCollider* w : controller->wheels())
        if (const float z = w->gameObject().transform.localPosition().z; z < front - 0.3f) {
            rear += z;
            ++driven;
        }
    if (driven == 0) return g;
    rear /= static_cast<float>(driven);
    g.axlesAhead = rear;
    g.wheelbase = front - rear;
    for (const auto& child : truck.children())
        if (child->CompareTag("Attach")) g.hitchAhead = child->transform.localPosition().z - rear;
    if (const Trailer* t = CoupledTrailer(truck)) {
        std::vector<WheelCollider*> wheels;
        t->gameObject().GetComponentsInChildren<WheelCollider>(wheels);
        const auto* joint = t->GetComponent<ConfigurableJoint>();
        if (!wheels.empty() && joint) {
            float axle = 0;
            for (const WheelCollider* w : wheels)
                axle += w->gameObject().transform.localPosition().z;
            axle /= static_cast<float>(wheels.size());
            g.kingpinToAxle = joint->anchor.z - axle;
        }
    }
    return g;
}

float HitchAngleDegrees(float truckHeading, float trailerHeading) {
    return std::remainder(truckHeading - trailerHeading, 360.0f);
}

BackingPath PredictBacking(const RigState& rig, const RigGeometry& geometry, float steerDegrees,
                           float metres, float stepMetres, float foldDegrees) {
    BackingPath path;
    if (!(stepMetres > 0) || !(metres > 0) || !(geometry.wheelbase > 0)) return path;
    float heading = rig.truckHeading;
    Vec3 axle = rig.truckPosition + Along(heading) * geometry.axlesAhead;
    float trailerHeading = rig.trailerHeading;
    const float kingpin = std::max(geometry.kingpinToAxle, 0.5f);
    const float turn = std::tan(Clamp(steerDegrees, -60, 60) * kDegToRad) / geometry.wheelbase;
    // Small steps, so the turn is followed closely; a point is kept every `stepMetres`.
    const int every = std::max(1, static_cast<int>(std::ceil(stepMetres / 0.1f)));
    const float ds = stepMetres / static_cast<float>(every);
    const int steps = static_cast<int>(std::ceil(metres / ds));
    for (int i = 0; i <= steps; ++i) {
        const Vec3 hitch = axle + Along(heading) * geometry.hitchAhead;
        if (i % every == 0) {
            path.hitch.push_back(hitch);
            if (rig.trailer) path.trailerAxle.push_back(hitch - Along(trailerHeading) * kingpin);
        }
        if (i == steps) break;
        if (rig.trailer && std::fabs(HitchAngleDegrees(heading, trailerHeading)) > foldDegrees) {
            path.folds = true;
            break;
        }
        // Backwards by ds: the truck turns about its driven axles; the hitch moves with it,
        // and the trailer turns by how much of that motion is across its own line.
        const float dHeading = -ds * turn * kRadToDeg;
        const Vec3 hitchMotion =
            Along(heading) * -ds + Across(heading) * (geometry.hitchAhead * dHeading * kDegToRad);
        trailerHeading += Dot(hitchMotion, Across(trailerHeading)) / kingpin * kRadToDeg;
        axle = axle + Along(heading) * -ds;
        heading += dHeading;
    }
    return path;
}

}  // namespace hr
