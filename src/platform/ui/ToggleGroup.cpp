/*
 * Listens to each registered toggle and corrects the group after a change. Switching the others
 * off calls Changed again for each one that was on.
 */
#include "platform/ui/ToggleGroup.h"

#include <algorithm>

namespace hr {

void ToggleGroup::Register(Toggle& toggle) {
    toggles_.emplace_back(&toggle);
    Handle<ToggleGroup> self(this);
    Handle<Toggle> member(&toggle);
    toggle.onValueChanged.AddListener([self, member](bool on) {
        if (self && member) self->Changed(*member, on);
    });
}

void ToggleGroup::Changed(Toggle& toggle, bool on) {
    if (on) {
        for (const Handle<Toggle>& other : toggles_)
            if (other && other.Get() != &toggle) other->SetIsOn(false);
        return;
    }
    // In those nested calls the newly chosen toggle already reads as on, so the old one stays off.
    const bool anyOn = std::any_of(toggles_.begin(), toggles_.end(),
                                   [](const Handle<Toggle>& t) { return t && t->isOn(); });
    if (!anyOn && !allowSwitchOff) toggle.SetIsOnWithoutNotify(true);
}

}  // namespace hr
