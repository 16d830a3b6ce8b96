/*
 * Changes widget state and notifies listeners, only on a real change for toggles and sliders.
 */
#include "platform/ui/Widgets.h"

#include <algorithm>

#include "platform/ui/InputRouting.h"

namespace hr {

bool Button::Press() {
    if (!isActiveAndEnabled() || !interactable || !InputReaches(gameObject())) return false;
    onClick.Invoke();
    return true;
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    // Stored before the listeners run, so they read the new state.
    isOn_ = on;
    onValueChanged.Invoke(on);
}

void Slider::SetValue(float v) {
    // Clamped before comparing: at maximum 1, setting 5 again notifies nobody.
    v = std::clamp(v, minValue, maxValue);
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(v);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = std::clamp(v, minValue, maxValue);
}

}  // namespace hr
