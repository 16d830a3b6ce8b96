// Every text of every shipped language is drawn with the window's fonts: a character no font
// draws fails the test, naming the language, the entry and the code point.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <string>
#include <vector>

#include "desktop/Fonts.h"
#include "platform/locale/Catalogue.h"
#include "support/TestRuntime.h"

namespace {

// "de common.play: U+E000" for each character of a catalogue text the fonts cannot draw, after
// the fonts have looked for every one of them among the installed fonts.
std::vector<std::string> MissingGlyphs(hr::desktop::Fonts& fonts, const hr::Catalogue& catalogue) {
    for (std::string_view code : hr::Catalogue::Languages())
        for (const hr::Catalogue::Item& item : catalogue.Texts(code)) {
            fonts.Want(item.text, fonts.Regular());
            fonts.Want(item.text, fonts.Bold());
        }
    fonts.Grow();
    std::vector<std::string> missing;
    for (std::string_view code : hr::Catalogue::Languages())
        for (const hr::Catalogue::Item& item : catalogue.Texts(code))
            for (char32_t c : fonts.Lacking(item.text)) {
                char point[16];
                std::snprintf(point, sizeof point, "U+%04X", static_cast<unsigned>(c));
                std::string line(code);
                line += " " + item.key;
                if (!item.form.empty()) line += "." + item.form;
                missing.push_back(line + ": " + point);
            }
    return missing;
}

class Glyphs : public ::testing::Test {
  protected:
    void SetUp() override {
        context_ = ImGui::CreateContext();
        fonts.Load();
    }
    void TearDown() override { ImGui::DestroyContext(context_); }

    hrtest::TestRuntime t;
    hr::desktop::Fonts fonts;

  private:
    ImGuiContext* context_ = nullptr;
};

TEST_F(Glyphs, EveryCatalogueTextOfEveryLanguageIsDrawn) {
    for (const std::string& line : MissingGlyphs(fonts, hr::Catalogue::Get()))
        ADD_FAILURE() << line << " is drawn by no font";
}

// The check itself: a character no installed font has (private use) is named with its entry.
TEST_F(Glyphs, AMissingGlyphIsNamedWithItsEntryAndCodePoint) {
    hr::Catalogue& catalogue = hr::Catalogue::Get();
    ASSERT_TRUE(
        catalogue.AddFile("ru", R"({"hud.pause": {"one": "a", "other": "\ue000"}})", "test"));
    EXPECT_EQ(MissingGlyphs(fonts, catalogue),
              std::vector<std::string>{"ru hud.pause.other: U+E000"});
}

}  // namespace
