#pragma once
// The HUD's dashboard: the speed ("N km/h") and the gear ("D", "R" or "N") of the truck the
// follow camera shows, written into its two texts every frame.
#include <string>

#include "platform/core/Component.h"

namespace hr {

class Text;

/// "R" in reverse, "N" in neutral or with the truck out of the player's hands, "D" otherwise.
std::string GearLetter(int gear, bool canControl);
/// The speed, either way, in whole km/h.
std::string SpeedText(float speedKmh);

class Dashboard : public Component {
  public:
    Text* speedometer = nullptr;
    Text* gear = nullptr;

  protected:
    void Update() override;
};

}  // namespace hr
