#pragma once
// Where the keyboard's and the controller's focus goes among the controls on screen: Tab walks
// them in reading order, the arrows and the D-pad go to the nearest one that way. Pure rules on
// rectangles, so they are tested without a window.
#include <vector>

#include "platform/ui/RectTransform.h"

namespace hr::desktop {

/// The target after (`step` 1) or before (-1) `current` in reading order: rows from the top,
/// each from the left, wrapping round. With `current` none of them (-1), the first (or last).
/// -1 when there are no targets.
int NextInReadingOrder(const std::vector<UiRect>& targets, int current, int step);

/// The target nearest to `current` in the direction (`dx`, `dy`) (screen pixels, y down),
/// preferring those straight that way over those off to the side; -1 when none lies that way.
int NearestToward(const std::vector<UiRect>& targets, int current, float dx, float dy);

}  // namespace hr::desktop
