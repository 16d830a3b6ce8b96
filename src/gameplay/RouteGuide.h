#pragma once
// Way-finding for the player: the minimap marks the next point of the level's route and the
// destination (the finish bay), at any distance, and an arrow over the rig points back to the
// route once the rig has strayed from it. The way runs from the spawn through the route's
// points; the next point is the trailer until it is coupled, then the first point not yet
// passed. Lives beside the level controller; the window draws the marks and the arrow.
#include <cstddef>

#include "gameplay/AttachTrailor.h"
#include "gameplay/LevelInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/minimap/Minimap.h"

class RouteGuide : public hr::Component {
  public:
    /// Farther than this from every stretch of the way, the rig has left it.
    static constexpr float kOffRouteMetres = 10;
    /// The arrow points at the way this far on from the nearest place on it.
    static constexpr float kRejoinAheadMetres = 12;
    /// How far the arrow's face is tipped back from lying flat, towards the follow camera.
    static constexpr float kArrowTiltDegrees = 55;

    /// The minimap to mark (optional) and the arrow to show over the rig (optional; its
    /// forward axis points the way).
    hr::Handle<hr::Minimap> minimap;
    hr::Handle<hr::GameObject> arrow;
    /// Colours of the marks: the next point, the destination.
    hr::Color nextColour{1.0f, 0.83f, 0.23f, 1}, destinationColour{0.2f, 1.0f, 0.3f, 1};

    /// The index of the route point the player heads for now.
    size_t next() const { return next_; }
    /// Whether the rig is off the way (the arrow shows).
    bool offRoute() const { return offRoute_; }
    /// Where the arrow points: the place on the way the rig should make for.
    hr::Vec3 rejoin() const { return rejoin_; }

  protected:
    void LateUpdate() override;

  private:
    void Hide();
    // What goes first towards `target`: the truck, or backing with it the coupled trailer.
    hr::Vec3 Leading(const RoutePoint& target, hr::Vec3 truck) const;

    hr::Handle<AttachTrailor> hitch_;
    const void* level_ = nullptr;  // the level the way was taken from
    hr::Vec3 start_;               // where the rig stood when the way was taken
    hr::Vec3 last_;                // where it stood in the last frame
    size_t next_ = 0;
    bool offRoute_ = false;
    hr::Vec3 rejoin_;
};
