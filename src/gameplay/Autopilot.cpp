#include "gameplay/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "gameplay/AttachTrailor.h"
#include "gameplay/GameplayController.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/vehicle/VehicleController.h"

namespace {

constexpr float kForwardKmh = 24;  // default cruising speed
constexpr float kReverseKmh = 5;   // backing up under the trailer
constexpr float kLookAhead = 9;    // metres ahead on the route, forwards
constexpr float kLookBehind = 4;   // backwards
constexpr float kFullLockDegrees = 30;

bool TrailerCoupled() {
    const AttachTrailor* hitch = hr::FindObjectOfType<AttachTrailor>();
    return hitch && hitch->coupled();
}

}  // namespace

bool Autopilot::Engage() {
    GameplayController* c = GameplayController::Instance.Get();
    if (!c || c->currentGameState != GameState::Playing || !c->CurrentLevel() || !c->spawnedPlayer)
        return false;
    if (!c->GetComponent<Autopilot>()) {
        Autopilot& pilot = c->gameObject().AddComponent<Autopilot>();
        pilot.coupledAtStart_ = TrailerCoupled();
    }
    hr::VehicleInput::Get().ReleaseOverride();
    hr::Log::Info("Autopilot: driving level " + std::to_string(c->CurrentLevelIndex() + 1));
    return true;
}

hr::VehicleControls Autopilot::Steer(hr::Vec3 position, float heading, float speedKmh, int gear,
                                     hr::Vec3 from, hr::Vec3 to, float wantedKmh) {
    hr::VehicleControls c;
    const bool backwards = wantedKmh < 0;
    // The point to chase: on the segment, a little ahead of where the truck is along it.
    hr::Vec3 along = to - from;
    along.y = 0;
    const float length = along.Length();
    const hr::Vec3 dir = length > 1e-3f ? along / length : hr::Vec3::Forward();
    hr::Vec3 flat = position - from;
    flat.y = 0;
    const float done = std::clamp(hr::Dot(flat, dir), 0.0f, length);
    const float ahead = std::min(length, done + (backwards ? kLookBehind : kLookAhead));
    const hr::Vec3 chase = from + dir * ahead;
    const float toChase = std::atan2(chase.x - position.x, chase.z - position.z) * hr::kRadToDeg;
    // The angle between where the truck points (its tail, backwards) and the chased point.
    float error = toChase - (backwards ? heading + 180 : heading);
    error = std::remainder(error, 360.0f);
    c.steer = std::clamp(error / kFullLockDegrees, -1.0f, 1.0f);

    // Speed: pedals in the truck's own sense (backwards the brake pedal drives).
    const bool inReverse = gear < 0;
    if (backwards != inReverse) {
        // Stop, then hold the pedal of the other way until the gear changes.
        (backwards ? c.brake : c.throttle) = 1;
        c.steer = 0;
        return c;
    }
    const float gap = std::fabs(wantedKmh) - std::fabs(speedKmh);
    const float drive = gap > 0 ? std::clamp(0.25f + 0.12f * gap, 0.0f, 1.0f) : 0.0f;
    const float hold = gap < -1.5f ? std::clamp(-0.15f * gap, 0.0f, 1.0f) : 0.0f;
    if (backwards) {
        c.brake = drive;
        c.throttle = hold;
    } else {
        c.throttle = drive;
        c.brake = hold;
    }
    return c;
}

void Autopilot::FixedUpdate() {
    GameplayController* c = GameplayController::Instance.Get();
    hr::VehicleControls& controls = hr::VehicleInput::Get().player;
    const LevelInfo* level = c ? c->CurrentLevel() : nullptr;
    hr::GameObject* truckObject = c ? c->spawnedPlayer.Get() : nullptr;
    hr::VehicleController* truck =
        truckObject ? truckObject->GetComponent<hr::VehicleController>() : nullptr;
    if (!level || !truck || c->currentGameState != GameState::Playing ||
        target_ >= level->route.size()) {
        controls = {};
        controls.brake = truck && truck->gear() < 0 ? 0.0f : 1.0f;
        controls.throttle = truck && truck->gear() < 0 ? 1.0f : 0.0f;
        return;
    }
    const hr::Vec3 position = truckObject->transform.position();
    const RoutePoint& point = level->route[target_];
    const bool coupled = TrailerCoupled();
    hr::Vec3 to = point.position;
    hr::Vec3 from = target_ == 0 ? position : level->route[target_ - 1].position;
    if (!startTaken_) {
        spawnStart_ = position;
        startTaken_ = true;
    }
    if (target_ == 0) from = spawnStart_;

    hr::Vec3 flat = to - position;
    flat.y = 0;
    hr::Vec3 seg = to - from;
    seg.y = 0;
    const float remaining =
        seg.Length() > 1e-3f ? hr::Dot(flat, seg / seg.Length()) : flat.Length();
    const bool last = target_ + 1 == level->route.size();
    // A backing-up point is done once the trailer couples on the way; any point once the
    // truck is level with it.
    const bool reached =
        (point.reverse && coupled && !coupledAtStart_) || remaining < (point.reverse ? 0.6f
                                                                       : last        ? 0.5f
                                                                                     : 2.0f);
    if (reached) {
        ++target_;
        coupledAtStart_ = coupled;
        FixedUpdate();
        return;
    }
    float wanted = point.speedKmh > 0 ? point.speedKmh : point.reverse ? kReverseKmh : kForwardKmh;
    if (last) wanted = std::min(wanted, std::max(6.0f, remaining * 1.2f));
    if (point.reverse) wanted = -wanted;
    controls = Steer(position, truck->headingDegrees(), truck->speedKmh(), truck->gear(), from, to,
                     wanted);
}
