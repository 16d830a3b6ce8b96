#pragma once
// What the command sets of automation share: argument checks and finding the object or widget
// a line names, with the reason when it cannot be found.
#include <string>

#include "platform/automation/Commands.h"
#include "platform/core/GameObject.h"
#include "platform/ui/InputRouting.h"

namespace hr::automation {

/// "" when the line has exactly `count` arguments, else the error text.
std::string ExactArgs(const ScriptLine& line, size_t count);
/// "" when the line has no arguments ("expected 0 argument(s)" otherwise).
std::string NoArgs(const ScriptLine& line);
/// "" when the line names a PATH.
std::string NeedPath(const ScriptLine& line);
/// A number as a script would write it, to six significant digits ("0.5", "120").
std::string NumberText(double value);
/// The text after the first `count` words of `text`, trimmed.
std::string AfterWords(const std::string& text, size_t count);

/// The object at `path`, or null with `why` saying so.
GameObject* ObjectAt(Runtime& runtime, const std::string& path, std::string& why);

/// The widget W of the active object at `path`, or null with `why` saying what is missing.
template <class W>
W* WidgetAt(Runtime& runtime, const std::string& path, const char* kind, std::string& why) {
    GameObject* o = ObjectAt(runtime, path, why);
    if (!o) return nullptr;
    if (!o->activeInHierarchy()) {
        why = "object '" + path + "' is not active";
        return nullptr;
    }
    W* w = o->GetComponent<W>();
    if (!w) {
        why = "object '" + path + "' has no " + kind;
        return nullptr;
    }
    return w;
}

/// True when a widget takes the player's input: enabled and interactable.
template <class W>
bool TakesInput(const W& widget) {
    return widget.interactable && widget.enabled();
}
/// "button 'PATH' is not interactable".
std::string NotInteractable(const char* kind, const std::string& path);
/// "button 'PATH' is covered by 'PauseScreen'".
std::string Covered(const char* kind, const std::string& path, const GameObject& screen);

/// Why the player's press would not reach `widget`, or "": it takes no input, or a modal
/// screen is drawn over it.
template <class W>
std::string InputRefusal(const W& widget, const char* kind, const std::string& path) {
    if (!TakesInput(widget)) return NotInteractable(kind, path);
    if (const GameObject* screen = CoveringScreen(widget.gameObject()))
        return Covered(kind, path, *screen);
    return "";
}

/// Appends the subtree of `object`, one line an object indented by two spaces a level from
/// `depth`: its name, "(inactive)" when its own flag is off ("(inactive parent)" on the first
/// line when an ancestor's is), its widget's state and its text, quoted.
void AppendObjectTree(const GameObject& object, int depth, std::string& out);

/// The text an `expect log` or `expect new log` line looks for; "" for other lines.
std::string ExpectedLogText(const ScriptLine& line);

/// "wait until CONDITION [timeout S]" (part of the core set).
void AddWaitUntil(CommandRegistry& registry);

/// The key back, network and app commands (part of the core set).
void AddDeviceCommands(CommandRegistry& registry);

}  // namespace hr::automation
