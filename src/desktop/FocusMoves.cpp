/*
 * Chooses which of a set of screen rectangles is next, either by stepping through them in reading
 * order or by heading in a direction. Both ways compare only centres, return an index into the
 * caller's list and keep no state; a directional move with no valid start falls back to the first
 * in reading order.
 */
#include "desktop/FocusMoves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace hr::desktop {

namespace {

float CenterX(const UiRect& r) {
    return r.x + r.width / 2;
}
float CenterY(const UiRect& r) {
    return r.y + r.height / 2;
}

}  // namespace

int NextInReadingOrder(const std::vector<UiRect>& targets, int current, int step) {
    if (targets.empty()) return -1;
    // Rows first: by height on screen, a row taking what lies within half the height of the
    // row's first target (a tall button beside two short ones reads in their row); then each
    // row from the left.
    std::vector<int> order(targets.size());
    std::iota(order.begin(), order.end(), 0);
    auto rect = [&](int i) -> const UiRect& { return targets[static_cast<size_t>(i)]; };
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return CenterY(rect(a)) < CenterY(rect(b)); });
    std::vector<int> row(order.size());
    for (size_t i = 0, first = 0; i < order.size(); ++i) {
        // Measured from the row's first target, so a row cannot drift downwards: with a first
        // centre at 100 and height 40, 120 still joins and 121 starts a new row.
        if (CenterY(rect(order[i])) - CenterY(rect(order[first])) > rect(order[first]).height / 2)
            first = i;
        row[static_cast<size_t>(order[i])] = static_cast<int>(first);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int ra = row[static_cast<size_t>(a)], rb = row[static_cast<size_t>(b)];
        return ra != rb ? ra < rb : CenterX(rect(a)) < CenterX(rect(b));
    });
    const auto at = std::find(order.begin(), order.end(), current);
    const int n = static_cast<int>(order.size());
    // An unknown current, such as -1, enters at the end the step comes from.
    if (at == order.end()) return step >= 0 ? order.front() : order.back();
    const int i = static_cast<int>(at - order.begin());
    // % keeps the sign in C++, hence the second wrap: from 0 with step -1 and n 5, -1 becomes 4.
    return order[static_cast<size_t>(((i + step) % n + n) % n)];
}

int NearestToward(const std::vector<UiRect>& targets, int current, float dx, float dy) {
    if (current < 0 || current >= static_cast<int>(targets.size()))
        return NextInReadingOrder(targets, -1, 1);
    const float length = std::hypot(dx, dy);
    if (length <= 0) return current;
    dx /= length;
    dy /= length;
    const UiRect& from = targets[static_cast<size_t>(current)];
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    for (size_t i = 0; i < targets.size(); ++i) {
        if (static_cast<int>(i) == current) continue;
        const float vx = CenterX(targets[i]) - CenterX(from);
        const float vy = CenterY(targets[i]) - CenterY(from);
        const float along = vx * dx + vy * dy;
        // Skips what lies behind, level or within one unit ahead; if nothing remains, the result
        // is -1.
        if (along <= 1) continue;
        const float across = std::fabs(vx * dy - vy * dx);
        // Sideways distance counts double: 100 straight ahead scores 100 and beats 40 ahead, 40
        // aside, at 120. Ties keep the lower index.
        const float score = along + 2 * across;
        if (score < bestScore) {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace hr::desktop
