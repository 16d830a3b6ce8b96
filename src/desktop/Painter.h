#pragma once
// Drawing primitives of the window over Dear ImGui's draw lists: the look of every sprite of
// the content catalogue (drawn from shapes, as the catalogue names pictures the game does not
// ship), button faces and rich text.
#include <imgui.h>

#include <string>

#include <vector>

#include "platform/core/Math.h"
#include "platform/minimap/Minimap.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Widgets.h"

namespace hr::desktop {

class Fonts;

/// A place marked on the minimap: a dot where it lies (a square for the destination), an arrow
/// on the edge when beyond it (with a square at its foot for the destination).
struct MapMark {
    MapPlace place;
    Color colour;
    bool destination = false;
};

/// How a text came out in its box: the pixel size it was drawn at (below the asked one when it
/// was shrunk to fit), the size of its lines, and whether it still overflowed the box at the
/// smallest size tried.
struct TextFit {
    float size = 0;
    float width = 0, height = 0;
    bool overflows = false;
};

struct Painter {
    ImDrawList* list = nullptr;
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;
    double time = 0;                      ///< real seconds, for the few sprites that move
    ImTextureID minimap = nullptr;        ///< the level seen from above, for the minimap's frame
    float minimapHeading = 0;             ///< degrees the followed truck faces on the map (0 up)
    std::vector<MapMark> minimapMarks{};  ///< the places marked on the minimap
    Fonts* fonts = nullptr;               ///< told of characters the fonts cannot draw yet

    /// The sprite `name` filling `min`..`max`, multiplied by `tint`; `fill` (0..1) shows only
    /// its left part. Returns false for a name that has no look (nothing drawn).
    bool Sprite(const std::string& name, ImVec2 min, ImVec2 max, Color tint, float fill) const;
    /// A button's face: `hot` while the pointer is over it, `down` while pressed.
    void ButtonFace(ImVec2 min, ImVec2 max, Color base, bool hot, bool down, bool enabled) const;
    /// `text` (rich-text tags drawn) wrapped into `min`..`max` at `size` pixels, shrunk to fit
    /// (down to about half the size); returns how it fitted.
    TextFit Text(const std::string& text, ImVec2 min, ImVec2 max, float size, Color color,
                 TextAlignment alignment, bool bold) const;
    /// A rounded rectangle with a vertical gradient.
    void Gradient(ImVec2 min, ImVec2 max, ImU32 top, ImU32 bottom, float rounding) const;
};

/// The steering wheel filling `min`..`max`, turned by `turn` (-1 full left .. 1 full right).
void SteeringWheel(const Painter& painter, ImVec2 min, ImVec2 max, Color tint, float turn);
/// The hitch gauge about `centre`: an arc from one fold limit to the other (`foldDegrees`
/// either way), red from the warning share on, and a needle at `hitchDegrees` (the trailer's
/// back end swung right turns it right), all red while `warning`.
void HitchGauge(const Painter& painter, ImVec2 centre, float radius, float hitchDegrees,
                float foldDegrees, float warningShare, bool warning);
/// Where the window puts the hitch gauge in a window of `width` × `height` pixels.
struct GaugePlace {
    ImVec2 centre;
    float radius = 0;
};
GaugePlace HitchGaugePlace(float width, float height);
/// A point of the gauge's band: `share` of the way to a fold limit (-1 left .. 1 right),
/// `across` the band (-1 inner edge .. 1 outer edge).
ImVec2 HitchGaugeBand(GaugePlace gauge, float share, float across);

/// `c` as ImGui's packed colour, its alpha times `alpha`.
ImU32 Pack(Color c, float alpha = 1);
/// `rgb` (0xRRGGBB) times `tint`.
ImU32 Tinted(unsigned rgb, Color tint, float alpha = 1);

}  // namespace hr::desktop
