#pragma once
// The parts of a level button that the level selection changes, handed over by the button's
// builder. Every card: the lock marker (shown until the level is open) and the best stars won on
// the level. Plate cards: the status text (ROUTE LOCKED / OPEN / COMPLETED). Marker cards: the
// open marker (shown for an open level) and the play mark (hidden for a locked one).
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/ui/Widgets.h"

class LevelCard : public hr::Component {
  public:
    hr::Handle<hr::GameObject> lockMarker;
    hr::Handle<hr::Text> statusText;
    hr::Handle<hr::GameObject> openMarker;
    hr::Handle<hr::GameObject> playMark;
    hr::Handle<hr::Text> stars;
};
