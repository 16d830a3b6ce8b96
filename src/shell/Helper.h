#pragma once
// Class-wide helpers of the screens.
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/ui/Widgets.h"

class Helper {
  public:
    /// The first object named exactly `name` among `parent` and its descendants, inactive
    /// ones included: the parent first, then depth first in child order. Null if none.
    static hr::GameObject* FindChild(hr::GameObject& parent, const std::string& name);
    /// Shows the catalogue text `msg` on `messageUi` in `textClr`: fades it in over 0.3 s, keeps it
    /// `stayDuration` seconds, fades it out over 0.3 s and deactivates its object.
    static void ShowMessage(hr::Text& messageUi, const std::string& msg, hr::Color textClr,
                            double stayDuration);
    /// A level's stars as the screens show them: "★★☆" for 2 of 3, an empty text for none.
    static std::string StarsLine(int stars);
};
