#include "gameplay/RouteGuide.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gameplay/GameplayController.h"
#include "gameplay/GameplayWorld.h"

namespace {

// The point of segment a..b nearest to p on the ground, and how far along it that is (0..1).
hr::Vec3 Nearest(hr::Vec3 a, hr::Vec3 b, hr::Vec3 p, float& along) {
    hr::Vec3 ab = b - a;
    ab.y = 0;
    hr::Vec3 ap = p - a;
    ap.y = 0;
    const float length2 = hr::Dot(ab, ab);
    along = length2 > 1e-6f ? std::clamp(hr::Dot(ap, ab) / length2, 0.0f, 1.0f) : 1.0f;
    return a + ab * along;
}

float FlatDistance(hr::Vec3 a, hr::Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

hr::Vec3 RouteGuide::Leading(const RoutePoint& target, hr::Vec3 truck) const {
    if (!target.reverse || !hitch_ || !hitch_->coupled() || !hitch_->trailorRB) return truck;
    return hitch_->trailorRB->gameObject().transform.position();
}

void RouteGuide::Hide() {
    offRoute_ = false;
    if (arrow && arrow->activeSelf()) arrow->SetActive(false);
    if (minimap) minimap->pins.clear();
}

void RouteGuide::LateUpdate() {
    const GameplayController* c = GameplayController::Instance.Get();
    const LevelInfo* level = c ? c->CurrentLevel() : nullptr;
    const hr::GameObject* truck = c ? c->spawnedPlayer.Get() : nullptr;
    if (!level || !truck || level->route.empty() || c->currentGameState() != GameState::Playing) {
        Hide();
        return;
    }
    const std::vector<RoutePoint>& route = level->route;
    const hr::Vec3 at = truck->transform.position();
    // A new level, or the rig put back at the spawn: the way starts again from where it stands.
    if (level_ != level || FlatDistance(at, last_) > 15) {
        level_ = level;
        start_ = at;
        next_ = 0;
        hitch_ = level->trailer;
    }
    // The way: the spawn, then the route's points. Before the trailer is coupled it ends at the
    // first of them, under the trailer.
    last_ = at;
    const bool waiting = hitch_ && !hitch_->coupled();
    if (waiting) {
        next_ = 0;
    } else {
        next_ = std::max<size_t>(next_, 1);
        // A point is passed once the rig is level with it on its stretch, or close by; backing,
        // the trailer leads, so it is the trailer that passes.
        while (next_ + 1 < route.size()) {
            const hr::Vec3 leading = Leading(route[next_], at);
            float along = 0;
            Nearest(route[next_ - 1].position, route[next_].position, leading, along);
            if (along < 1 && FlatDistance(leading, route[next_].position) > 4) break;
            ++next_;
        }
        next_ = std::min(next_, route.size() - 1);
    }
    // Off the way: far from every stretch still to come and the one being driven.
    const hr::Vec3 leading = Leading(route[next_], at);
    float nearest = 1e9f;
    hr::Vec3 from = next_ == 0 ? start_ : route[next_ - 1].position;
    size_t stretch = next_;
    for (size_t i = next_; i < (waiting ? 1 : route.size()); ++i) {
        const hr::Vec3 a = i == next_ ? from : route[i - 1].position;
        float along = 0;
        const float d = FlatDistance(Nearest(a, route[i].position, leading, along), leading);
        if (d < nearest) {
            nearest = d;
            stretch = i;
        }
    }
    offRoute_ = nearest > kOffRouteMetres;
    if (offRoute_) {
        // The nearest place on that stretch, a little on towards its end.
        const hr::Vec3 a = stretch == next_ ? from : route[stretch - 1].position;
        const hr::Vec3 b = route[stretch].position;
        float along = 0;
        const hr::Vec3 place = Nearest(a, b, leading, along);
        const float left = FlatDistance(place, b);
        rejoin_ = left > kRejoinAheadMetres ? place + (b - place) * (kRejoinAheadMetres / left) : b;
    }
    if (arrow) {
        if (arrow->activeSelf() != offRoute_) arrow->SetActive(offRoute_);
        if (offRoute_) {
            // Over the cab, its face tipped back towards the follow camera behind the truck, so
            // the way it points reads as the way to turn: ahead is up the screen, back is down.
            const hr::Vec3 forward = truck->transform.forward();
            const float tilt = kArrowTiltDegrees * hr::kDegToRad;
            const hr::Vec3 face = (hr::Vec3::Up() * std::cos(tilt) -
                                   hr::Vec3{forward.x, 0, forward.z} * std::sin(tilt))
                                      .Normalized();
            hr::Vec3 way = rejoin_ - at;
            way.y = 0;
            way = way - face * hr::Dot(way, face);
            if (way.Length() > 1e-3f)
                arrow->transform.SetPositionAndRotation(
                    at + hr::Vec3{forward.x * 3, 5.2f, forward.z * 3},
                    hr::Quat::LookRotation(way.Normalized(), face));
        }
    }
    if (minimap) {
        minimap->pins.clear();
        const hr::Vec3 target = route[next_].position;
        const bool last = next_ + 1 == route.size();
        if (level->finishZone) {
            if (!last) minimap->pins.push_back({target, nextColour, false});
            minimap->pins.push_back(
                {level->finishZone->transform.position(), destinationColour, true});
        } else {
            minimap->pins.push_back({target, last ? destinationColour : nextColour, last});
        }
    }
}
