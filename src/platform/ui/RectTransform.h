#pragma once
// Where a widget sits on its canvas: a rectangle given by anchors, a pivot and a size, and the
// arithmetic that turns it into canvas units. Coordinates grow right and down from the parent
// rectangle's top-left corner; anchors and pivots are fractions of the parent (0,0 top-left,
// 1,1 bottom-right). A widget without a RectTransform fills its parent.
#include <vector>

#include "platform/core/Component.h"

namespace hr {

struct Vec2 {
    float x = 0, y = 0;
    friend bool operator==(Vec2, Vec2) = default;
};

/// An axis-aligned rectangle: top-left corner and size.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const UiRect&, const UiRect&) = default;
    bool Contains(float px, float py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

class RectTransform : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;     ///< of the pivot from its anchor point
    Vec2 sizeDelta{100, 100};  ///< the size beyond the anchors' span (the size when they meet)

    /// Fills the parent, inset by `inset` on every side.
    void Stretch(float inset = 0);
    /// Anchors at one point (`anchor` also the pivot), `size` in canvas units, offset `position`.
    void Place(Vec2 anchor, Vec2 size, Vec2 position = {});
};

/// Places children one after another in rows of `columns` cells (a scroll list's content).
class GridLayout : public Component {
  public:
    Vec2 cellSize{200, 200};
    Vec2 spacing{20, 20};
    Vec2 padding{20, 20};
    int columns = 0;  ///< cells a row; 0: one row

    /// The rectangle of the `index`-th laid-out child inside `content`.
    UiRect CellRect(const UiRect& content, int index) const;
    /// The width and height the laid-out `count` children take.
    Vec2 ContentSize(int count) const;
};

/// The rectangle of `rt` inside `parent` (a null `rt` fills the parent).
UiRect LayoutRect(const UiRect& parent, const RectTransform* rt);

/// The canvas scaler's factor from canvas units to pixels for a screen of `width` × `height`
/// pixels: the reference width and height blended in log space by `matchWidthOrHeight`.
float CanvasScaleFactor(float referenceWidth, float referenceHeight, float matchWidthOrHeight,
                        float width, float height);

}  // namespace hr
