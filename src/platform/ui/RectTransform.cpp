/*
 * Turns anchors, pivots and sizes into rectangles, places grid cells by index and computes the
 * canvas scale. LayoutRect resolves one parent and child step, so nested widgets are worked out
 * from the parent down.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace hr {

void RectTransform::Stretch(float inset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    anchoredPosition = {};
    // An inset of 10 gives -20: the centred pivot takes 10 off each side.
    sizeDelta = {-2 * inset, -2 * inset};
}

void RectTransform::Place(Vec2 anchor, Vec2 size, Vec2 position) {
    anchorMin = anchorMax = pivot = anchor;
    sizeDelta = size;
    anchoredPosition = position;
}

UiRect LayoutRect(const UiRect& parent, const RectTransform* rt) {
    if (!rt) return parent;
    auto axis = [](float origin, float span, float aMin, float aMax, float pivot, float pos,
                   float delta, float& start, float& size) {
        const float lo = origin + aMin * span;
        const float hi = origin + aMax * span;
        // Anchors and pivot at 0.5 with delta 100 in a span of 400 from 0: lo and hi are 200, size
        // is 100, start is 200 - 50 = 150. A delta below minus the anchors' span gives size 0.
        size = std::max(0.0f, hi - lo + delta);
        start = lo + (hi - lo) * pivot + pos - pivot * size;
    };
    UiRect r;
    axis(parent.x, parent.width, rt->anchorMin.x, rt->anchorMax.x, rt->pivot.x,
         rt->anchoredPosition.x, rt->sizeDelta.x, r.x, r.width);
    axis(parent.y, parent.height, rt->anchorMin.y, rt->anchorMax.y, rt->pivot.y,
         rt->anchoredPosition.y, rt->sizeDelta.y, r.y, r.height);
    return r;
}

UiRect GridLayout::CellRect(const UiRect& content, int index) const {
    // With 3 columns, index 4 lands in column 1, row 1.
    const int col = columns > 0 ? index % columns : index;
    const int row = columns > 0 ? index / columns : 0;
    return {content.x + padding.x + col * (cellSize.x + spacing.x),
            content.y + padding.y + row * (cellSize.y + spacing.y), cellSize.x, cellSize.y};
}

Vec2 GridLayout::ContentSize(int count) const {
    if (count <= 0) return {2 * padding.x, 2 * padding.y};
    const int cols = columns > 0 ? std::min(columns, count) : count;
    // Rounds up: 7 children in 3 columns give 9 / 3 = 3 rows.
    const int rows = columns > 0 ? (count + columns - 1) / columns : 1;
    return {2 * padding.x + cols * cellSize.x + (cols - 1) * spacing.x,
            2 * padding.y + rows * cellSize.y + (rows - 1) * spacing.y};
}

float CanvasScaleFactor(float referenceWidth, float referenceHeight, float matchWidthOrHeight,
                        float width, float height) {
    // Negated comparisons also catch NaN.
    if (!(referenceWidth > 0) || !(referenceHeight > 0) || !(width > 0) || !(height > 0)) return 1;
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logW = std::log2(width / referenceWidth);
    const float logH = std::log2(height / referenceHeight);
    // Double width at the reference height, match 0.5: logs 1 and 0 blend to 0.5, a factor of
    // about 1.41.
    return std::exp2(logW + (logH - logW) * match);
}

}  // namespace hr
