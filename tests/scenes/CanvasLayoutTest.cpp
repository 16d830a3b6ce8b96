// The layout document: rectangles, grids and text looks reach the widgets by path; entries
// that name nothing, or hold bad values, are logged and the rest still applies.
#include <gtest/gtest.h>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "scenes/CanvasLayout.h"
#include "scenes/UiBuilder.h"
#include "support/TestRuntime.h"

namespace {

// Builds a small canvas by hand, applies one JSON document to it in a single call, then reads the
// components back. Good and bad entries share the document, so the checks also show that a bad one
// does not stop those around it. The widgets are read first and the log last.
TEST(CanvasLayout, EntriesReachTheirWidgetsAndBadOnesAreLogged) {
    hrtest::TestRuntime t;
    hr::GameObject& canvas = t.rt().CreateObject("Canvas");
    hr::Button& play = ui::Button(canvas, "PlayBtn", "Play");
    hr::GameObject& list = canvas.CreateChild("List");
    ui::Button(list, "A", "a");
    ui::Button(list, "B", "b");
    canvas.CreateChild("Wheel").AddComponent<hr::Slider>();
    const auto doc = nlohmann::json::parse(R"({
        "widgets": {
            "PlayBtn": {"anchor": [0.5, 1], "size": [400, 120], "pos": [0, -40],
                        "color": "#37B24D"},
            "PlayBtn/Text": {"font": 60, "bold": true, "align": "left", "textColor": "yellow"},
            "List": {"stretch": 10, "grid": {"cell": [200, 100], "columns": 2}},
            "List/*/Text": {"font": 20},
            "Missing/Thing": {"stretch": 0},
            "List/A": {"size": [1, 2, 3], "font": 12},
            "Wheel": {"sprite": "SteeringWheel"},
            "List/B": {"sprite": 7}
        }})");
    // Of the eight entries only Missing/Thing finds no object, which gives the 1. The bad size,
    // the bad sprite and the misplaced font are logged but not counted.
    EXPECT_EQ(CanvasLayout::Apply(canvas, doc), 1);

    const auto* rt = play.GetComponent<hr::RectTransform>();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->anchorMin, (hr::Vec2{0.5f, 1}));
    // The document has no pivot key: the anchor pair sets the pivot too.
    EXPECT_EQ(rt->pivot, (hr::Vec2{0.5f, 1}));
    EXPECT_EQ(rt->sizeDelta, (hr::Vec2{400, 120}));
    EXPECT_EQ(rt->anchoredPosition, (hr::Vec2{0, -40}));
    // Green is the middle pair of #37B24D: 0xB2 is 178, and 178 / 255 is about 0.698.
    EXPECT_NEAR(play.GetComponent<hr::Image>()->color.g, 0xB2 / 255.0f, 1e-4);
    const hr::Text* label = play.gameObject().FindByPath("Text")->GetComponent<hr::Text>();
    EXPECT_EQ(label->fontSize, 60);
    EXPECT_TRUE(label->bold);
    EXPECT_EQ(label->alignment, hr::TextAlignment::Left);
    // The named yellow carries a trace of blue, so 0.016 tells it from a pure yellow with 0.
    EXPECT_EQ(label->color.b, 0.016f);
    ASSERT_NE(list.GetComponent<hr::GridLayout>(), nullptr);
    EXPECT_EQ(list.GetComponent<hr::GridLayout>()->columns, 2);
    // The * matches both buttons. The 12 that List/A asks for must not reach its child's text, so
    // A/Text stays at 20.
    for (const char* b : {"A/Text", "B/Text"})
        EXPECT_EQ(list.FindByPath(b)->GetComponent<hr::Text>()->fontSize, 20) << b;

    // A picture is given to the image, which is made where there was none.
    const hr::Image* wheel = canvas.FindByPath("Wheel")->GetComponent<hr::Image>();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->sprite.name, "SteeringWheel");

    EXPECT_TRUE(t.log().Contains("Layout: Canvas has no object Missing/Thing"));
    EXPECT_TRUE(t.log().Contains("Layout: Canvas/List/B has a bad \"sprite\""));
    EXPECT_TRUE(t.log().Contains("Layout: Canvas/List/A has a bad \"size\""));
    // The label sits on the child A/Text, not on A itself. This second message for List/A shows
    // that its bad size did not end the entry.
    EXPECT_TRUE(t.log().Contains("Layout: Canvas/List/A has text settings but no text"));
}

// Every canvas of every screen finds each object its layout entries name.
TEST(CanvasLayout, TheShippedLayoutNamesOnlyObjectsTheScreensHave) {
    hrtest::TestRuntime t;
    t.BootGame();
    t.VisitEveryScreen();
    EXPECT_EQ(t.log().Count("Layout:"), 0);
}

}  // namespace
