// Texts in any script are drawn: what DejaVu lacks comes from another installed font.
#include <gtest/gtest.h>

#include <string>

#include "desktop/WindowFixture.h"

namespace {

class FontsTest : public hrtest::WindowFixture {};

TEST_F(FontsTest, ATitleInCyrillicGreekAndChineseIsDrawnWithNoMissingCharacter) {
    const std::string title = "Согласие · Συναίνεση · 同意 ★";
    OpenWindow({{"Consent", {{"title", title}}}});
    game.RunFrames(2);
    ASSERT_EQ(game.rt().ActiveScene().name(), "Startup");
    for (int i = 0; i < 8 && !window.FontLacks(title).empty(); ++i)
        game.RunFrames(1);
    EXPECT_TRUE(window.FontLacks(title).empty());
    // A character no installed font has is said once, and the rest still draws.
    const std::string privateUse = "\xee\x80\x80";  // U+E000
    EXPECT_EQ(window.FontLacks(privateUse), std::u32string(1, U'\uE000'));
}

}  // namespace
