// Widget rectangles, the canvas scaler and rich text: what the window draws from.
#include <gtest/gtest.h>

#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "support/TestRuntime.h"

namespace {

using hr::UiRect;
using hr::Vec2;

TEST(LayoutRect, AnchorsPivotPositionAndSizeGiveTheRectangle) {
    const UiRect parent{100, 50, 1000, 500};
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        UiRect expected;
    };
    const Case cases[] = {
        // A point anchor at the centre: the size around the pivot.
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {500, 250, 200, 100}},
        // Bottom-right corner, pivot there too, moved up and left.
        {"corner", {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {100, 40}, {980, 480, 100, 40}},
        // Top-left anchor with a centred pivot: half the size sticks out.
        {"pivot", {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {50, 30, 100, 40}},
        // Stretched with a 10-unit inset on every side.
        {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {110, 60, 980, 480}},
        // A horizontal strip: the width follows the parent, the height is its own.
        {"strip", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 10}, {-40, 100}, {120, 260, 960, 100}},
        // A size that would be negative is none.
        {"collapsed", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {-2000, -20}, {100, 50, 0, 480}},
    };
    for (const Case& c : cases) {
        hr::RectTransform rt;
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.position;
        rt.sizeDelta = c.size;
        EXPECT_EQ(hr::LayoutRect(parent, &rt), c.expected) << c.what;
    }
    EXPECT_EQ(hr::LayoutRect(parent, nullptr), parent) << "no rectangle fills the parent";
}

TEST(CanvasScaleFactor, MatchesTheWidthTheHeightOrBetween) {
    struct Case {
        float match, width, height, expected;
    };
    const Case cases[] = {
        {0, 1280, 720, 1280.0f / 1920},  // 16:9, width
        {0, 1024, 768, 1024.0f / 1920},  // 4:3, width: the canvas gets taller
        {1, 1024, 768, 768.0f / 1080},   // 4:3, height: the canvas gets narrower
        {0.5f, 3840, 1080, 1.4142135f},  // halfway in log space: sqrt(2 * 1)
        {0, 0, 720, 1},                  // a screen of no width scales nothing
    };
    for (const Case& c : cases)
        EXPECT_NEAR(hr::CanvasScaleFactor(1920, 1080, c.match, c.width, c.height), c.expected, 1e-4)
            << c.width << "x" << c.height << " match " << c.match;
}

TEST(GridLayout, CellsRunInRowsAndTheContentFitsThem) {
    hr::GridLayout grid;
    grid.cellSize = {100, 50};
    grid.spacing = {10, 5};
    grid.padding = {20, 30};
    grid.columns = 3;
    const UiRect content{0, 0, 1000, 1000};
    EXPECT_EQ(grid.CellRect(content, 0), (UiRect{20, 30, 100, 50}));
    EXPECT_EQ(grid.CellRect(content, 4), (UiRect{130, 85, 100, 50}));
    EXPECT_EQ(grid.ContentSize(4), (Vec2{40 + 300 + 20, 60 + 100 + 5}));
    grid.columns = 0;  // one row
    EXPECT_EQ(grid.CellRect(content, 4), (UiRect{460, 30, 100, 50}));
    EXPECT_EQ(grid.ContentSize(0), (Vec2{40, 60}));
}

TEST(RichText, TagsBecomeRunsAndUnknownOnesStayAsWritten) {
    const hr::Color base = hr::Color::White();
    const hr::Color red{1, 0, 0, 1};
    const hr::Color teal{0, 0x80 / 255.0f, 0x80 / 255.0f, 1};
    struct Case {
        const char* text;
        std::vector<hr::TextRun> runs;
    };
    const Case cases[] = {
        {"plain", {{"plain", base, false}}},
        {"<color=red><b>ERROR:</b></color> lost", {{"ERROR:", red, true}, {" lost", base, false}}},
        {"<color=#008080>a<b>b</b></color>c",
         {{"a", teal, false}, {"b", teal, true}, {"c", base, false}}},
        {"<i>x</i><size=40>y</size>", {{"xy", base, false}}},
        // Not a tag this system knows, or a close with no open: the player reads it as is.
        {"a <blink>b</b> 2<3", {{"a <blink>b</b> 2<3", base, false}}},
        {"<color=#12>x</color>", {{"<color=#12>x</color>", base, false}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hr::ParseRichText(c.text, base), c.runs) << c.text;
    EXPECT_EQ(hr::PlainText("<color=blue>Tovrin</color> ads"), "Tovrin ads");
    // The pieces follow the same reading: the tags it draws with, whole; every other byte in
    // the character it belongs to.
    using P = hr::RichPiece;
    EXPECT_EQ(hr::SplitRichText("<b>\xc3\xa9</b><x>"), (std::vector<P>{{"<b>", true},
                                                                       {"\xc3\xa9", false},
                                                                       {"</b>", true},
                                                                       {"<", false},
                                                                       {"x", false},
                                                                       {">", false}}));
    EXPECT_EQ(hr::SplitRichText("</color>"), (std::vector<P>{{"<", false},
                                                             {"/", false},
                                                             {"c", false},
                                                             {"o", false},
                                                             {"l", false},
                                                             {"o", false},
                                                             {"r", false},
                                                             {">", false}}));
}

}  // namespace
