// The largest text size on the screens a player meets most, the main menu (and its settings
// panel, where the size is chosen) and a level's HUD:
// every text still lies inside its box. A text's ink is what changes on the screenshot when the
// texts are emptied (the same frame drawn again), and none of it may fall outside the boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GameDataManager.h"
#include "desktop/WindowFixture.h"
#include "platform/ui/TextScale.h"
#include "platform/ui/Widgets.h"

namespace {

using hrtest::Shot;

class TextSizeWindowTest : public hrtest::WindowFixture {
  protected:
    struct Ink {
        int inside = 0;
        std::vector<std::string> outside;  // the first few stray pixels, "x, y"
    };
    /// The texts' ink on the screen now, inside and outside the drawn boxes of the texts.
    Ink TextInk(const std::string& name) {
        std::vector<std::pair<hr::Text*, std::string>> texts;
        std::vector<hr::UiRect> boxes;
        for (hr::Text* t : game.rt().FindObjectsOfType<hr::Text>()) {
            const auto r = window.DrawnRect(t->gameObject());
            if (!r || t->text.empty()) continue;
            texts.emplace_back(t, t->text);
            boxes.push_back(*r);
        }
        const Shot with = Screenshot(name);
        for (auto& [t, text] : texts)
            t->text.clear();
        const Shot without = Screenshot(name + "-blank");
        for (auto& [t, text] : texts)
            t->text = text;
        Ink ink;
        // The text's shadow reaches a few pixels past its glyphs.
        const float slack = 4;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x) {
                const hrtest::Rgb p = with.At(x, y), q = without.At(x, y);
                if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) < 60) continue;
                bool in = false;
                for (const hr::UiRect& r : boxes)
                    in = in || (x >= r.x - slack && x < r.x + r.width + slack && y >= r.y - slack &&
                                y < r.y + r.height + slack);
                if (in) {
                    ++ink.inside;
                } else if (ink.outside.size() < 5) {
                    std::string at = std::to_string(x);
                    at += ", ";
                    at += std::to_string(y);
                    ink.outside.push_back(at);
                }
            }
        return ink;
    }
    void ExpectTextsInsideTheirBoxes(const std::string& screen) {
        SCOPED_TRACE(screen);
        hr::TextScale::Get().SetPercent(100);
        game.RunFrames(2);
        const Ink normal = TextInk(screen + "-100");
        hr::TextScale::Get().SetPercent(150);
        game.RunFrames(2);
        const Ink large = TextInk(screen + "-150");
        EXPECT_TRUE(large.outside.empty())
            << "ink outside every text's box, e.g. at " << large.outside.front();
        // The size took: the texts' ink grew (by about 1.5² where nothing had to shrink).
        EXPECT_GT(large.inside, normal.inside * 13 / 10);
    }
};

TEST_F(TextSizeWindowTest, AtTheLargestSizeTheMainMenuTheSettingsAndTheHudKeepTheirTextsInside) {
    OpenWindow();
    game.RunSeconds(0.5);
    ToMainMenu();
    ExpectTextsInsideTheirBoxes("mainmenu");
    // The settings panel, where the size is chosen.
    ClickAt("MainMenuCanvas/SettingsBtn");
    game.RunSeconds(0.5);
    ExpectTextsInsideTheirBoxes("settings");
    ClickAt("MainMenuCanvas/SettingsPanel/CloseBtn");
    EnterLevel(0, 3);  // a timed level: the HUD shows its timer as well
    game.RunSeconds(0.5);
    ExpectTextsInsideTheirBoxes("hud");
}

}  // namespace
