#include "gameplay/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gameplay/AttachTrailor.h"
#include "gameplay/GameplayController.h"
#include "gameplay/GameplayWorld.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/vehicle/RigView.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/WheelCollider.h"

namespace {

constexpr float kForwardKmh = 24;  // default cruising speed
constexpr float kReverseKmh = 5;   // backing up under the trailer
constexpr float kLookAhead = 9;    // metres ahead on the route, forwards
constexpr float kLookBehind = 4;   // backwards
constexpr float kFullLockDegrees = 30;

// Backing a coupled trailer.
constexpr float kTrailerLookBehind = 10;  // metres behind the trailer's axle on the route
constexpr float kMaxHitchDegrees = 35;    // the most the trailer is asked to fold
constexpr float kHitchGain = 0.8f;        // per metre backed: how fast the hitch angle follows
constexpr float kJackknifeDegrees = 50;   // folded this far, pull forward and start again
constexpr float kStraightDegrees = 3;     // straight enough to back again
constexpr float kPullForwardKmh = 5;

float Flat(hr::Vec3 v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}
float Bearing(hr::Vec3 from, hr::Vec3 to) {
    return hr::HeadingDegrees(to - from);
}

// The pedals for `wantedKmh` (negative backwards) in the truck's own sense: backwards the
// brake pedal drives. True while the truck is still changing between forward and reverse:
// then it stops and holds the pedal of the other way, wheels straight.
bool Pedals(float speedKmh, int gear, float wantedKmh, hr::VehicleControls& c) {
    const bool backwards = wantedKmh < 0;
    const bool inReverse = gear < 0;
    if (backwards != inReverse) {
        (backwards ? c.brake : c.throttle) = 1;
        (backwards ? c.throttle : c.brake) = 0;
        c.steer = 0;
        return true;
    }
    const float gap = std::fabs(wantedKmh) - std::fabs(speedKmh);
    const float drive = gap > 0 ? std::clamp(0.25f + 0.12f * gap, 0.0f, 1.0f) : 0.0f;
    const float hold = gap < -1.5f ? std::clamp(-0.15f * gap, 0.0f, 1.0f) : 0.0f;
    (backwards ? c.brake : c.throttle) = drive;
    (backwards ? c.throttle : c.brake) = hold;
    return false;
}

// The point `ahead` metres further on than `p`'s place on the segment from..route[target],
// through the following points driven the same way; past the last of them, on along its line.
hr::Vec3 ChaseAlong(const std::vector<RoutePoint>& route, size_t target, hr::Vec3 from, hr::Vec3 p,
                    float ahead) {
    hr::Vec3 to = route[target].position;
    hr::Vec3 along = to - from;
    along.y = 0;
    float length = along.Length();
    hr::Vec3 dir = length > 1e-3f ? along / length : hr::Vec3::Forward();
    hr::Vec3 flat = p - from;
    flat.y = 0;
    float done = std::clamp(hr::Dot(flat, dir), 0.0f, length);
    while (done + ahead > length && target + 1 < route.size() &&
           route[target + 1].reverse == route[target].reverse) {
        ahead -= length - done;
        from = to;
        to = route[++target].position;
        along = to - from;
        along.y = 0;
        length = along.Length();
        if (length > 1e-3f) dir = along / length;
        done = 0;
    }
    return from + dir * (done + ahead);
}

// The middle of the trailer's wheels.
hr::Vec3 TrailerAxle(const AttachTrailor& hitch) {
    hr::Vec3 sum;
    int n = 0;
    for (const hr::Handle<hr::GameObject>& w : hitch.wheels)
        if (w) {
            sum = sum + w->transform.position();
            ++n;
        }
    return n > 0 ? sum / static_cast<float>(n) : hitch.trailorRB->gameObject().transform.position();
}

// The truck's wheelbase and the trailer's length from where their wheels are.
Autopilot::Rig RigOf(const hr::VehicleController& truck, const AttachTrailor& hitch) {
    Autopilot::Rig rig;
    const hr::Transform& body = truck.gameObject().transform;
    float front = -1e9f, rear = 0;
    int rears = 0;
    for (const hr::WheelCollider* w : truck.wheels())
        front = std::max(front, body.InverseTransformPoint(w->gameObject().transform.position()).z);
    for (const hr::WheelCollider* w : truck.wheels()) {
        const float z = body.InverseTransformPoint(w->gameObject().transform.position()).z;
        if (z < front - 0.5f) {
            rear += z;
            ++rears;
        }
    }
    if (rears > 0) rig.wheelbase = front - rear / static_cast<float>(rears);
    if (hitch.attachPointTrailor)
        rig.trailerLength =
            Flat(hitch.attachPointTrailor->transform.position() - TrailerAxle(hitch));
    return rig;
}

}  // namespace

Autopilot* Autopilot::Start(bool advising) {
    GameplayController* c = GameplayController::Instance.Get();
    if (!c || c->currentGameState != GameState::Playing || !c->CurrentLevel() || !c->spawnedPlayer)
        return nullptr;
    Autopilot* pilot = c->GetComponent<Autopilot>();
    if (!pilot) {
        pilot = &c->gameObject().AddComponent<Autopilot>();
        if (hr::GameObject* level = c->CurrentLevel()->levelObject.Get())
            pilot->hitch_ = level->GetComponentInChildren<AttachTrailor>(true);
        pilot->coupledAtStart_ = pilot->Coupled();
    }
    pilot->advising_ = advising;
    return pilot;
}

bool Autopilot::Engage() {
    if (!Start(false)) return false;
    hr::VehicleInput::Get().ReleaseOverride();
    hr::Log::Info("Autopilot: driving level " +
                  std::to_string(GameplayController::Instance->CurrentLevelIndex() + 1));
    return true;
}

Autopilot* Autopilot::Advise() {
    return Start(true);
}

void Autopilot::OnEnable() {
    hr::VehicleInput::Of(runtime()).Add(*this, hr::ControlRank::Pilot, this);
}

void Autopilot::OnDisable() {
    // The next input stage writes the record without it: at rest, unless the player holds some.
    if (auto* input = runtime().FindService<hr::VehicleInput>()) input->Remove(*this);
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
    // The angle between where the truck points (its tail, backwards) and the chased point.
    float error = Bearing(position, chase) - (backwards ? heading + 180 : heading);
    error = std::remainder(error, 360.0f);
    // Backwards the tail goes the way the wheels are turned, so the nose turns the other way.
    c.steer = std::clamp((backwards ? -error : error) / kFullLockDegrees, -1.0f, 1.0f);
    Pedals(speedKmh, gear, wantedKmh, c);
    return c;
}

float Autopilot::HitchAngle(float truckHeading, float trailerHeading) {
    return hr::HitchAngleDegrees(truckHeading, trailerHeading);
}

float Autopilot::TrailerBackSteerDegrees(float truckHeading, float trailerHeading, hr::Vec3 axle,
                                         hr::Vec3 chase, const Rig& rig) {
    // Backing, the trailer turns with the hitch angle: its heading changes by sin(hitch) /
    // length per metre. Pure pursuit of the chased point by the trailer's tail asks for a
    // curvature, hence for a hitch angle...
    const float alpha =
        std::remainder(Bearing(axle, chase) - (trailerHeading + 180), 360.0f) * hr::kDegToRad;
    const float distance = std::max(Flat(chase - axle), 1.0f);
    const float maxSin = std::sin(kMaxHitchDegrees * hr::kDegToRad);
    const float wanted =
        std::asin(std::clamp(-2 * rig.trailerLength * std::sin(alpha) / distance, -maxSin, maxSin));
    // ...and the truck steers so the hitch angle closes on it at kHitchGain per metre: the
    // hitch angle changes by tan(wheel) / wheelbase (the truck) less sin(hitch) / length (the
    // trailer) per metre, both with the sign of the travel.
    const float hitch = HitchAngle(truckHeading, trailerHeading) * hr::kDegToRad;
    const float wheel = std::atan(
        rig.wheelbase * (std::sin(hitch) / rig.trailerLength - kHitchGain * (wanted - hitch)));
    return wheel * hr::kRadToDeg;
}

void Autopilot::BackTrailer(hr::VehicleControls& controls, const hr::VehicleController& truck,
                            hr::Vec3 from, float wantedKmh) {
    const AttachTrailor& hitch = *hitch_;
    const float trailerHeading =
        GameplayWorld::Heading(hitch.trailorRB->gameObject().transform.rotation());
    const float folded = HitchAngle(truck.headingDegrees(), trailerHeading);
    const hr::Vec3 position = truck.gameObject().transform.position();
    if (!pullingForward_ && std::fabs(folded) > kJackknifeDegrees) {
        pullingForward_ = true;
        pullStart_ = position;
        ++pullForwards_;
        hr::Log::Info("Autopilot: the trailer folded, pulling forward");
    }
    if (pullingForward_) {
        // Forwards the trailer comes straight by itself; steering towards it helps.
        controls.steer = std::clamp(-folded / kFullLockDegrees, -1.0f, 1.0f);
        Pedals(truck.speedKmh(), truck.gear(), kPullForwardKmh, controls);
        if (std::fabs(folded) < kStraightDegrees && Flat(position - pullStart_) > 3)
            pullingForward_ = false;
        return;
    }
    const GameplayController* c = GameplayController::Instance.Get();
    const std::vector<RoutePoint>& route = c->CurrentLevel()->route;
    const hr::Vec3 axle = TrailerAxle(hitch);
    const hr::Vec3 chase = ChaseAlong(route, target_, from, axle, kTrailerLookBehind);
    const hr::VehicleTuning& t = truck.tuning;
    const float lock = hr::LerpF(t.lowSpeedSteerDegrees, t.highSpeedSteerDegrees,
                                 hr::Clamp01(std::fabs(truck.speedKmh()) / t.topSpeedKmh));
    const float wheel =
        TrailerBackSteerDegrees(truck.headingDegrees(), trailerHeading, axle, chase, rig_);
    controls.steer = std::clamp(wheel / lock, -1.0f, 1.0f);
    const float steer = controls.steer;
    // Held still until in reverse; once stopped the wheels turn to where they will be needed.
    if (Pedals(truck.speedKmh(), truck.gear(), wantedKmh, controls) &&
        std::fabs(truck.speedKmh()) < 1)
        controls.steer = steer;
}

std::optional<hr::VehicleControls> Autopilot::Held(float) {
    Decide(wish_);
    if (advising_) return std::nullopt;
    return wish_;
}

void Autopilot::Decide(hr::VehicleControls& controls) {
    GameplayController* c = GameplayController::Instance.Get();
    const LevelInfo* level = c ? c->CurrentLevel() : nullptr;
    hr::GameObject* truckObject = c ? c->spawnedPlayer.Get() : nullptr;
    // The truck's controller, looked up again only when the level spawns another truck.
    if (truckObject && (!truck_ || &truck_->gameObject() != truckObject))
        truck_ = truckObject->GetComponent<hr::VehicleController>();
    hr::VehicleController* truck = truckObject ? truck_.Get() : nullptr;
    if (!level || !truck || c->currentGameState != GameState::Playing ||
        target_ >= level->route.size()) {
        controls = {};
        controls.brake = truck && truck->gear() < 0 ? 0.0f : 1.0f;
        controls.throttle = truck && truck->gear() < 0 ? 1.0f : 0.0f;
        return;
    }
    const hr::Vec3 position = truckObject->transform.position();
    const RoutePoint& point = level->route[target_];
    const bool coupled = Coupled();
    // Backing with the trailer: the route is the path of the trailer's axle.
    const bool withTrailer =
        point.reverse && coupledAtStart_ && target_ > 0 && hitch_ && hitch_->trailorRB;
    if (withTrailer && !rigTaken_) {
        rig_ = RigOf(*truck, *hitch_);
        rigTaken_ = true;
    }
    const hr::Vec3 tracked = withTrailer ? TrailerAxle(*hitch_) : position;
    hr::Vec3 to = point.position;
    hr::Vec3 from = target_ == 0 ? position : level->route[target_ - 1].position;
    if (!startTaken_) {
        spawnStart_ = position;
        startTaken_ = true;
    }
    if (target_ == 0) from = spawnStart_;

    hr::Vec3 flat = to - tracked;
    flat.y = 0;
    hr::Vec3 seg = to - from;
    seg.y = 0;
    const float remaining =
        seg.Length() > 1e-3f ? hr::Dot(flat, seg / seg.Length()) : flat.Length();
    const bool last = target_ + 1 == level->route.size();
    // A backing-up point is done once the trailer couples on the way; any point once the
    // truck (or the trailer it backs) is level with it.
    const bool reached = !pullingForward_ && ((point.reverse && coupled && !coupledAtStart_) ||
                                              remaining < (point.reverse ? 0.6f
                                                           : last        ? 0.5f
                                                                         : 2.0f));
    if (reached) {
        ++target_;
        coupledAtStart_ = coupled;
        Decide(controls);
        return;
    }
    float wanted = point.speedKmh > 0 ? point.speedKmh : point.reverse ? kReverseKmh : kForwardKmh;
    if (last) wanted = std::min(wanted, std::max(6.0f, remaining * 1.2f));
    if (point.reverse) wanted = -wanted;
    if (withTrailer) {
        controls = {};
        BackTrailer(controls, *truck, from, wanted);
        return;
    }
    controls = Steer(position, truck->headingDegrees(), truck->speedKmh(), truck->gear(), from, to,
                     wanted);
}
