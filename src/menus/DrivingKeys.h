#pragma once
// The keys panel of Settings: a row a driving action with the key it has; pressing a row's
// button waits for the next key the player presses (the window hands it to the bindings), and
// "Defaults" gives every action its first key back. The bindings keep themselves.
#include <array>

#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/KeyBindings.h"

class DrivingKeys : public hr::Component {
  public:
    /// The text of each row's button, in the order of the driving actions.
    std::array<hr::Handle<hr::Text>, hr::kDrivingActions> keyTexts;

    /// The row of `action` waits for a key.
    void Rebind(hr::DrivingAction action);
    void ResetKeys();
    /// What the row of `action` shows: its key, or "Press a key" while it waits.
    static std::string RowText(hr::DrivingAction action);

  protected:
    void Update() override;
    /// A panel closed while a row waits gives up the wait.
    void OnDisable() override;
};
