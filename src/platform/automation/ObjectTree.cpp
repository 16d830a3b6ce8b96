// The `tree` command's picture of an object subtree: one line an object, with what a QA
// script asks about (active flags, widget states, texts).
#include "platform/automation/CommandHelpers.h"
#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"

namespace hr::automation {

namespace {

// Outside text on one line: terminal controls escaped, line breaks and quotes written as in C.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : PrintableText(text)) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out + "\"";
}

template <class W>
void AddInputState(const W& widget, std::string& state) {
    if (!widget.enabled()) state += ", disabled";
    if (!widget.interactable) state += ", not interactable";
}

// "[button]", "[toggle on, not interactable]", "[slider 0.5]", or "".
std::string WidgetState(const GameObject& o) {
    std::string state;
    if (const Button* b = o.GetComponent<Button>()) {
        state = "button";
        AddInputState(*b, state);
    } else if (const Toggle* t = o.GetComponent<Toggle>()) {
        state = t->isOn() ? "toggle on" : "toggle off";
        AddInputState(*t, state);
    } else if (const Slider* s = o.GetComponent<Slider>()) {
        state = "slider " + NumberText(s->value());
        AddInputState(*s, state);
    }
    return state.empty() ? state : " [" + state + "]";
}

// Below the first line, an object under an inactive one is inactive too: the indentation
// shows it.
void AppendLines(const GameObject& o, int depth, bool first, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += PrintableText(o.name());
    if (!o.activeSelf())
        out += " (inactive)";
    else if (first && !o.activeInHierarchy())
        out += " (inactive parent)";
    out += WidgetState(o);
    if (const Text* t = o.GetComponent<Text>()) {
        // Appended piece by piece: GCC 12 warns (-Wrestrict) on `" " + text` inlined at -O3.
        out += ' ';
        out += Quoted(t->text);
    }
    out += '\n';
    for (const auto& child : o.children())
        AppendLines(*child, depth + 1, false, out);
}

}  // namespace

void AppendObjectTree(const GameObject& object, int depth, std::string& out) {
    AppendLines(object, depth, true, out);
}

}  // namespace hr::automation
