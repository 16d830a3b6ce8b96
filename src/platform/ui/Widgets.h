#pragma once
// The retained UI widget model: logic only. The desktop front end draws these later; the game
// and automation read and press them.
#include <concepts>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/ui/Sprite.h"

namespace hr {

enum class TextAlignment { Left, Center, Right };

/// One named value put into a catalogue text ("{amount}"): a whole number (the one named
/// "count" also chooses the plural form), a plain string, a decimal number written with the
/// language's decimal sign (TextArg::Decimal), or another catalogue entry, looked up in the
/// language of the moment each time the text is made, with the other arguments (TextArg::Key).
struct TextArg {
    enum class Kind { Number, Plain, Key, Decimal };
    std::string name;
    Kind kind = Kind::Plain;
    long long number = 0;  ///< the whole number (Number), the digits after the sign (Decimal)
    double decimal = 0;
    std::string text;  ///< the string (Plain) or the catalogue key (Key)

    template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>) TextArg(std::string argName, I value)
        : name(std::move(argName)), kind(Kind::Number), number(static_cast<long long>(value)) {}
    TextArg(std::string argName, std::string value)
        : name(std::move(argName)), text(std::move(value)) {}
    TextArg(std::string argName, const char* value) : name(std::move(argName)), text(value) {}
    /// The catalogue entry `key`, in the language shown.
    static TextArg Key(std::string argName, std::string key) {
        TextArg arg(std::move(argName), std::move(key));
        arg.kind = Kind::Key;
        return arg;
    }
    /// `value` with `digits` digits after the decimal sign.
    static TextArg Decimal(std::string argName, double value, int digits) {
        TextArg arg(std::move(argName), digits);
        arg.kind = Kind::Decimal;
        arg.decimal = value;
        return arg;
    }
    bool operator==(const TextArg&) const = default;
};
using TextArgs = std::vector<TextArg>;

/// A text with a colour, a size in canvas units and an alignment in its rectangle. Rich-text
/// tags in `text` (platform/ui/RichText.h) colour and embolden parts of it. A text a player
/// reads comes from the catalogue (platform/locale/Catalogue.h: hr::SetText), which keeps its
/// `key` and `args` here and makes `text` again when the language changes; a text without a
/// key (a number, a clock) is the game's to write.
class Text : public Component {
  public:
    std::string text;
    std::string key;
    TextArgs args;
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
