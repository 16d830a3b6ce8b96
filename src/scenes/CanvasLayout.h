#pragma once
// Lays out a canvas from the layout document (assets/layout.json, or the setting
// "assets.layoutFile"): one object per canvas name, with the canvas's "sortingOrder" and its
// "widgets", each keyed by a path below the canvas ('*' stands for any one child):
//
//   "PlayBtn":      {"anchor": [0.5, 1], "pivot": [0.5, 1], "pos": [0, -60], "size": [420, 140]}
//   "Background":   {"stretch": 0}
//   "Mode1Levels":  {"grid": {"cell": [300, 360], "spacing": [30, 0], "columns": 0}}
//   "PlayBtn/Text": {"font": 54, "bold": true, "align": "left", "textColor": "#FFFFFF"}
//   "Shade":        {"color": "#00000099"}
//
// The entries under "*" apply to every canvas that has their objects (the loading screen, the
// store panel); a canvas's own entries come after them. The component lays its canvas out
// when the canvas wakes, so every object its builder made is there. An entry of a canvas's own
// that names no object is logged and left out; objects with no entry fill their parent.
#include <nlohmann/json.hpp>

#include "platform/core/Component.h"

namespace hr {
class GameObject;
}

class CanvasLayout : public hr::Component {
  public:
    /// Applies `doc` (one canvas's object) to the widgets below `canvas`; returns the number of
    /// entries that named no object (each logged when `reportMissing`).
    static int Apply(hr::GameObject& canvas, const nlohmann::json& doc, bool reportMissing = true);

  protected:
    void Awake() override;
};
