// Where Tab, the arrows and the D-pad send the focus among rectangles on the screen.
#include "desktop/FocusMoves.h"

#include <gtest/gtest.h>

namespace {

using hr::UiRect;
using hr::desktop::NearestToward;
using hr::desktop::NextInReadingOrder;

// A menu: a tall Play button in the middle of the top row, two small ones on either side, and
// a row of three at the bottom.
//   [0 Store]  [1 Play ]  [2 Settings]
//              [       ]
//   [3 Rate ]  [4 More ]  [5 Next    ]
const std::vector<UiRect> kMenu = {
    {20, 40, 200, 80},  {400, 20, 400, 160}, {980, 40, 200, 80},
    {20, 600, 200, 80}, {400, 600, 200, 80}, {980, 600, 200, 80},
};

TEST(FocusMoves, TabWalksRowsFromTheTopEachFromTheLeftAndWraps) {
    const struct {
        int current, step, next;
    } rows[] = {
        {-1, 1, 0}, {-1, -1, 5},  // nothing focused: the first, or backwards the last
        {0, 1, 1},  {1, 1, 2},    // the tall button reads in the top row
        {2, 1, 3},  {5, 1, 0},    // the next row, then round
        {0, -1, 5}, {3, -1, 2},
    };
    for (const auto& r : rows)
        EXPECT_EQ(NextInReadingOrder(kMenu, r.current, r.step), r.next)
            << r.current << " " << r.step;
    EXPECT_EQ(NextInReadingOrder({}, -1, 1), -1);
}

TEST(FocusMoves, AnArrowGoesToTheNearestControlThatWayAndStaysAtTheEdge) {
    const struct {
        int current;
        float dx, dy;
        int next;
    } rows[] = {
        {0, 1, 0, 1},  {1, 1, 0, 2},   // along the top row
        {2, 1, 0, -1},                 // nothing further right
        {1, 0, 1, 4},  {4, 0, -1, 1},  // down to the button below, and back
        {0, 0, 1, 3},  {5, -1, 0, 4},  // straight down beats the nearer one aside
        {-1, 0, 1, 0},                 // nothing focused: the first
    };
    for (const auto& r : rows)
        EXPECT_EQ(NearestToward(kMenu, r.current, r.dx, r.dy), r.next)
            << r.current << " (" << r.dx << ", " << r.dy << ")";
}

}  // namespace
