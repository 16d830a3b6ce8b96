#pragma once
// The parts of a level button that the level selection changes, handed over by the button's
// builder. First mode: the lock marker (shown while locked) and the status text (ROUTE
// LOCKED / OPEN / COMPLETED). Second mode: the open marker (shown for an open level) and the
// play mark (hidden for a locked one). Both: the best stars won on the level.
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
