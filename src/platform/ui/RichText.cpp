/*
 * Splits marked-up text into styled runs or into single pieces. Scan alone decides which brackets
 * count as tags and reports tags and literal bytes through two callbacks; ParseRichText and
 * SplitRichText both build on it, so they agree on every tag. PlainText joins the text of the
 * parsed runs.
 */
#include "platform/ui/RichText.h"

#include <cstdlib>
#include <map>
#include <optional>

namespace hr {

namespace {

bool ParseColour(const std::string& value, Color& out) {
    static const std::map<std::string, Color> names = {
        {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},
        {"red", {1, 0, 0, 1}},        {"green", {0, 0.5f, 0, 1}},
        {"blue", {0, 0, 1, 1}},       {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
    };
    if (auto it = names.find(value); it != names.end()) {
        out = it->second;
        return true;
    }
    // Only "#RRGGBB" and "#RRGGBBAA" pass, 7 or 9 characters with the sign. "#FF8000" gives 1,
    // 128/255 (about 0.502), 0 and alpha 1.
    if (value.size() != 7 && value.size() != 9) return false;
    if (value[0] != '#') return false;
    for (size_t i = 1; i < value.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(value[i]))) return false;
    auto channel = [&](size_t at) {
        return static_cast<float>(std::strtol(value.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
    };
    out = {channel(1), channel(3), channel(5), value.size() == 9 ? channel(7) : 1.0f};
    return true;
}

}  // namespace

namespace {

enum class Effect { BoldOn, BoldOff, Other, ColourOn, ColourOff };

// Walks `text` as the runs read it: `tag(from, to, effect, colour)` for each tag that counts
// (text[from..to], brackets included), `plain(at)` for each byte written as it stands (text
// outside tags, tags that are none of ours, closings with nothing open).
template <class Tag, class Plain>
void Scan(const std::string& text, bool bold, Tag&& tag, Plain&& plain) {
    // A bold base starts at depth 1 and "/b" counts only above that floor, so a stray closing tag
    // stays literal and cannot switch off the base weight.
    int boldDepth = bold ? 1 : 0;
    // Each kind has its own depth, so tags may close in crossed order, as in "<b><i></b></i>".
    int italicDepth = 0, sizeDepth = 0, colourDepth = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t close = text[i] == '<' ? text.find('>', i) : std::string::npos;
        if (close == std::string::npos) {
            plain(i++);
            continue;
        }
        const std::string t = text.substr(i + 1, close - i - 1);
        std::optional<Effect> effect;
        Color c;
        if (t == "b") {
            ++boldDepth;
            effect = Effect::BoldOn;
        } else if (t == "/b" && boldDepth > (bold ? 1 : 0)) {
            --boldDepth;
            effect = Effect::BoldOff;
        } else if (t == "i") {
            ++italicDepth;
            effect = Effect::Other;
        } else if (t == "/i" && italicDepth > 0) {
            --italicDepth;
            effect = Effect::Other;
        } else if (t.rfind("size=", 0) == 0) {
            ++sizeDepth;
            effect = Effect::Other;
        } else if (t == "/size" && sizeDepth > 0) {
            --sizeDepth;
            effect = Effect::Other;
        } else if (t.rfind("color=", 0) == 0 && ParseColour(t.substr(6), c)) {
            ++colourDepth;
            effect = Effect::ColourOn;
        } else if (t == "/color" && colourDepth > 0) {
            --colourDepth;
            effect = Effect::ColourOff;
        }
        // Only the "<" is given out as plain, and the scan resumes at the next byte. In "<x<b>"
        // the first bracket pairs with the far ">" and is rejected, yet "<b>" is still found
        // afterwards.
        if (!effect) {
            plain(i++);
            continue;
        }
        // The colour holds a parsed value only for ColourOn; receivers must ignore it for other
        // effects.
        tag(i, close, *effect, c);
        i = close + 1;
    }
}

}  // namespace

std::vector<TextRun> ParseRichText(const std::string& text, Color base, bool bold) {
    std::vector<TextRun> runs;
    // The base colour stays at the bottom: Scan reports ColourOff only after a matching ColourOn,
    // so back() is always valid.
    std::vector<Color> colours{base};
    int boldDepth = bold ? 1 : 0;
    std::string pending;
    // Text that looks like the previous run is joined to it, so "a<b></b>c" becomes the single run
    // "ac".
    auto flush = [&] {
        if (pending.empty()) return;
        const bool b = boldDepth > 0;
        if (!runs.empty() && runs.back().color == colours.back() && runs.back().bold == b)
            runs.back().text += pending;
        else
            runs.push_back({pending, colours.back(), b});
        pending.clear();
    };
    Scan(
        text, bold,
        [&](size_t, size_t, Effect effect, Color c) {
            if (effect == Effect::Other) return;
            // Pending text must be flushed before the state changes, or it would take the style of
            // the tag that follows it.
            flush();
            if (effect == Effect::BoldOn) ++boldDepth;
            if (effect == Effect::BoldOff) --boldDepth;
            if (effect == Effect::ColourOn) colours.push_back(c);
            if (effect == Effect::ColourOff) colours.pop_back();
        },
        [&](size_t at) { pending += text[at]; });
    flush();
    return runs;
}

std::vector<RichPiece> SplitRichText(const std::string& text) {
    std::vector<RichPiece> pieces;
    // Passing false suits bold texts too, because the base weight does not change which tags Scan
    // accepts.
    Scan(
        text, false,
        [&](size_t from, size_t to, Effect, Color) {
            pieces.push_back({text.substr(from, to - from + 1), true});
        },
        [&](size_t at) {
            // A UTF-8 continuation byte belongs to the character before it.
            const bool continuation = (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
            // For "é", 0xC3 opens a piece and 0xA9 joins it. A continuation byte directly after a
            // tag gets its own piece, which keeps tag pieces intact.
            if (continuation && !pieces.empty() && !pieces.back().tag)
                pieces.back().text += text[at];
            else
                pieces.push_back({std::string(1, text[at]), false});
        });
    return pieces;
}

std::string PlainText(const std::string& text) {
    std::string out;
    for (const TextRun& r : ParseRichText(text, Color::White()))
        out += r.text;
    return out;
}

}  // namespace hr
