#pragma once
// The retained UI widget model: logic only. The desktop front end draws these later; the game
// and automation read and press them.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/ui/Sprite.h"

namespace hr {

enum class TextAlignment { Left, Center, Right };

/// A text with a colour, a size in canvas units and an alignment in its rectangle. Rich-text
/// tags in `text` (platform/ui/RichText.h) colour and embolden parts of it.
class Text : public Component {
  public:
    std::string text;
    Color color = Color::White();
    float fontSize = 36;
    TextAlignment alignment = TextAlignment::Center;
    bool bold = false;
};

/// An image: a sprite drawn in a colour, possibly only partly (fill amount 0..1). The
/// component's enabled flag says whether it is drawn.
class Image : public Component {
  public:
    Sprite sprite;
    Color color = Color::White();
    float fillAmount = 1;
};

/// A button: click listeners run when it is pressed while interactable.
class Button : public Component {
  public:
    bool interactable = true;
    Event<> onClick;
    /// Presses the button: runs the listeners if it is active, enabled and interactable and
    /// no modal screen is drawn over it (platform/ui/InputRouting.h). Returns false (and runs
    /// nothing) otherwise.
    bool Press();
};

/// An on/off switch.
class Toggle : public Component {
  public:
    bool interactable = true;
    Event<bool> onValueChanged;
    bool isOn() const { return isOn_; }
    /// Sets the state; listeners run when it changes.
    void SetIsOn(bool on);
    /// Sets the state without notifying listeners.
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }

  private:
    bool isOn_ = false;
};

/// A slider between minValue and maxValue.
class Slider : public Component {
  public:
    float minValue = 0;
    float maxValue = 1;
    bool interactable = true;
    Event<float> onValueChanged;
    float value() const { return value_; }
    /// Sets the value, clamped to the range; listeners run when it changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);

  private:
    float value_ = 0;
};

/// A scroll view: its content object and the horizontal position (0 left .. 1 right).
class ScrollRect : public Component {
  public:
    Handle<GameObject> content;
    float horizontalNormalizedPosition = 0;
};

/// The root of a UI; its scaler decides how it fits the screen. Canvases of a higher sorting
/// order are drawn over those of a lower one.
class Canvas : public Component {
  public:
    int sortingOrder = 0;
};

/// Scales a canvas to the screen: 0 matches the width, 1 the height.
class CanvasScaler : public Component {
  public:
    float referenceWidth = 1920;
    float referenceHeight = 1080;
    float matchWidthOrHeight = 0;
};

}  // namespace hr
