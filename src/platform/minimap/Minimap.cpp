/*
 * Keeps a map camera above a followed object and converts world positions to places on the map.
 * Zoom changes the height, which sets both the view radius used by Place and, at the next
 * LateUpdate, the camera's position.
 */
#include "platform/minimap/Minimap.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace hr {

bool Minimap::LimitsValid() const {
    return std::isfinite(minimumHeight) && std::isfinite(maximumHeight) &&
           minimumHeight <= maximumHeight;
}

float Minimap::height() const {
    // std::clamp needs ordered limits, so it is skipped without them. A negative zoom_ gives the
    // maximum height.
    if (!LimitsValid()) return zoom_ < 0 ? 0 : zoom_;
    return zoom_ < 0 ? maximumHeight : std::clamp(zoom_, minimumHeight, maximumHeight);
}

float Minimap::viewRadius() const {
    // The camera's view grows with its height; close in it still shows the rig whole.
    return std::max(8.0f, height() * 0.6f);
}

MapPlace Minimap::Place(Vec3 world) const {
    const float radius = viewRadius();
    MapPlace p{(world.x - cameraPosition_.x) / radius, (world.z - cameraPosition_.z) / radius};
    const float out = std::sqrt(p.x * p.x + p.y * p.y);
    // Places beyond the rim are pulled back to it in the same direction: (1.5, 2) has length 2.5
    // and becomes (0.6, 0.8).
    if (out > 1) {
        p.x /= out;
        p.y /= out;
        p.onMap = false;
    }
    return p;
}

void Minimap::Zoom(float metres) {
    if (!std::isfinite(metres) || !LimitsValid()) return;
    zoom_ = std::clamp(height() + metres, minimumHeight, maximumHeight);
}

void Minimap::LateUpdate() {
    if (!LimitsValid()) {
        if (!reportedLimits_)
            Log::Error("Minimap on " + gameObject().Path() + ": the heights " +
                       std::to_string(minimumHeight) + " to " + std::to_string(maximumHeight) +
                       " are no range; the map stays as it was");
        reportedLimits_ = true;
        return;
    }
    // Re-arms the error line, so limits that turn bad again are reported again.
    reportedLimits_ = false;
    GameObject* followed = target.Get();
    if (!followed) return;
    const Vec3 at = followed->transform.position();
    cameraPosition_ = {at.x, at.y + height(), at.z};
    gameObject().transform.SetPosition(cameraPosition_);
}

}  // namespace hr
