#pragma once
// Rich text: a widget text may hold <b>…</b>, <i>…</i>, <size=N>…</size> and
// <color=#RRGGBB[AA]>…</color> (or a colour name: white, black, red, green, blue, yellow,
// orange, grey). The tags are split off into runs with their colour and weight; a tag that is
// none of these, or a closing tag with no opening one, stays as written.
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace hr {

struct TextRun {
    std::string text;
    Color color;
    bool bold = false;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

/// The runs of `text` drawn in `base` colour (regular weight unless `bold`).
std::vector<TextRun> ParseRichText(const std::string& text, Color base, bool bold = false);
/// The text without its tags, as a player reads it.
std::string PlainText(const std::string& text);

/// One piece of a rich text: a tag the runs take as one (whole, it has no width), or one
/// character (all its UTF-8 bytes) as it is drawn, unknown tags' brackets included.
struct RichPiece {
    std::string text;
    bool tag = false;
    friend bool operator==(const RichPiece&, const RichPiece&) = default;
};
/// `text` in pieces, read exactly as ParseRichText reads it.
std::vector<RichPiece> SplitRichText(const std::string& text);

}  // namespace hr
