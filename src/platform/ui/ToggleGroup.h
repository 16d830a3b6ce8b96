#pragma once
// Exclusive toggles: switching one on switches the others of the group off. With
// allowSwitchOff false the toggle that is on cannot be switched off by itself.
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"

namespace hr {

class ToggleGroup : public Component {
  public:
    bool allowSwitchOff = false;

    /// Adds `toggle` to the group (its listener goes first among those added later).
    void Register(Toggle& toggle);
    const std::vector<Handle<Toggle>>& toggles() const { return toggles_; }

  private:
    void Changed(Toggle& toggle, bool on);
    std::vector<Handle<Toggle>> toggles_;
};

}  // namespace hr
