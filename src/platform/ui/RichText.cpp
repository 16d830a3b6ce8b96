/*
 * Splits tagged text into runs of one colour and weight in a single left to right pass. Characters
 * gather in a pending string, which is flushed into a run before the colour or weight changes.
 * PlainText reuses the same parse and joins the runs, so both agree on what counts as a tag.
 */
#include "platform/ui/RichText.h"

#include <cstdlib>
#include <map>

namespace hr {

namespace {

// Leaves out untouched on failure. Names are matched exactly, so an upper-case name is rejected.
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
    // A hash with six digits, or eight with alpha. This also rejects an empty value before its
    // first character is read.
    if (value.size() != 7 && value.size() != 9) return false;
    if (value[0] != '#') return false;
    for (size_t i = 1; i < value.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(value[i]))) return false;
    auto channel = [&](size_t at) {
        // Two hex digits become 0..1: 80 is 128, so about 0.502.
        return static_cast<float>(std::strtol(value.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
    };
    out = {channel(1), channel(3), channel(5), value.size() == 9 ? channel(7) : 1.0f};
    return true;
}

}  // namespace

std::vector<TextRun> ParseRichText(const std::string& text, Color base, bool bold) {
    std::vector<TextRun> runs;
    std::vector<Color> colours{base};
    // A bold base counts as one open level that a closing b tag cannot remove.
    int boldDepth = bold ? 1 : 0;
    int italicDepth = 0;
    int sizeDepth = 0;
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        const bool b = boldDepth > 0;
        // Neighbours of equal style are merged, so a tag pair that changes nothing does not split
        // the text.
        if (!runs.empty() && runs.back().color == colours.back() && runs.back().bold == b)
            runs.back().text += pending;
        else
            runs.push_back({pending, colours.back(), b});
        pending.clear();
    };
    for (size_t i = 0; i < text.size();) {
        const size_t close = text[i] == '<' ? text.find('>', i) : std::string::npos;
        if (close == std::string::npos) {
            pending += text[i++];
            continue;
        }
        const std::string tag = text.substr(i + 1, close - i - 1);
        bool known = true;
        Color c;
        if (tag == "b") {
            flush();
            ++boldDepth;
        } else if (tag == "/b" && boldDepth > (bold ? 1 : 0)) {
            flush();
            --boldDepth;
        } else if (tag == "i") {
            // Italic and size are only counted, so that their closing tags are recognised. Runs do
            // not carry them, hence no flush.
            ++italicDepth;
        } else if (tag == "/i" && italicDepth > 0) {
            --italicDepth;
        } else if (tag.rfind("size=", 0) == 0) {
            ++sizeDepth;
        } else if (tag == "/size" && sizeDepth > 0) {
            --sizeDepth;
        } else if (tag.rfind("color=", 0) == 0 && ParseColour(tag.substr(6), c)) {
            flush();
            colours.push_back(c);
        } else if (tag == "/color" && colours.size() > 1) {
            flush();
            colours.pop_back();
        } else {
            known = false;
        }
        if (known) {
            i = close + 1;
        } else {
            // Only the bracket is kept as text and scanning resumes right after it, so a real tag
            // that begins inside the rejected span is still found.
            pending += text[i++];
        }
    }
    flush();
    return runs;
}

std::string PlainText(const std::string& text) {
    std::string out;
    for (const TextRun& r : ParseRichText(text, Color::White()))
        out += r.text;
    return out;
}

}  // namespace hr
