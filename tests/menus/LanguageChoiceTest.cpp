// The player's language: the settings' button steps through the system's and each shipped one,
// the QA command `language CODE` picks one, the visible screen changes at once, and the dump
// line and the saved record say which.
#include <gtest/gtest.h>

#include <string>

#include "app/Game.h"
#include "data/GameDataManager.h"
#include "platform/core/Runtime.h"
#include "platform/locale/Catalogue.h"
#include "platform/ui/Widgets.h"
#include "support/ScriptFixture.h"

namespace {

class LanguageChoice : public hrtest::ScriptFixture {
  protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        AddGameCommands(registry);
        // Entries of this test's own, so a change of language shows on the screen whatever
        // the shipped translations hold.
        hr::Catalogue::Get().AddFile("de", R"j({"common.play": "Los (de)"})j", "test");
        hr::Catalogue::Get().AddFile("ru", R"j({"common.play": "Los (ru)"})j", "test");
        ASSERT_EQ(Run("scene MainMenu\nwait 1\n"), "");
    }
    std::string Saved() { return GameDataManager::Instance().gameData.gameSettings.language; }
    std::string Shown(const std::string& path) {
        return t.Object(path).GetComponent<hr::Text>()->text;
    }
};

TEST_F(LanguageChoice, TheCommandChangesTheScreenTheDumpAndTheRecord) {
    EXPECT_EQ(Shown("MainMenuCanvas/PlayBtn/Text"), "Play");
    EXPECT_EQ(Run("language de\n"), "");
    EXPECT_EQ(Shown("MainMenuCanvas/PlayBtn/Text"), "Los (de)");
    EXPECT_EQ(registry.DumpParts().at("language")(), "de");
    EXPECT_EQ(Saved(), "de");
    EXPECT_EQ(Run("language system\n"), "");
    EXPECT_EQ(Shown("MainMenuCanvas/PlayBtn/Text"), "Play");
    EXPECT_EQ(Saved(), "");

    const std::string wrong = Run("language fr\n");
    EXPECT_NE(wrong.find("expected one of en, es, pt-BR, de, ru, system"), std::string::npos)
        << wrong;
    EXPECT_NE(Run("language\n"), "");
    EXPECT_EQ(registry.DumpParts().at("language")(), "en");
}

TEST_F(LanguageChoice, TheSettingsButtonStepsThroughEveryLanguageAndBack) {
    t.Click("MainMenuCanvas/SettingsBtn");
    t.RunSeconds(0.5);
    const std::string label = "MainMenuCanvas/SettingsPanel/LanguageBtn/Text";
    EXPECT_EQ(Shown(label), "Language: English (system)");
    const char* const steps[] = {"en", "es", "pt-BR", "de", "ru", ""};
    for (const char* code : steps) {
        t.Click("MainMenuCanvas/SettingsPanel/LanguageBtn");
        t.RunFrames(1);
        EXPECT_EQ(Saved(), code);
        const std::string shown = *code ? code : "en";
        EXPECT_EQ(hr::Catalogue::Get().language(), shown);
        EXPECT_NE(Shown(label).find(hr::Catalogue::Get().NameOf(shown)), std::string::npos)
            << Shown(label);
        if (shown == "ru") {
            EXPECT_EQ(Shown("MainMenuCanvas/PlayBtn/Text"), "Los (ru)");
        }
    }
    EXPECT_EQ(Shown(label), "Language: English (system)");
    // Saved with the panel's other settings.
    t.Click("MainMenuCanvas/SettingsPanel/LanguageBtn");
    t.Click("MainMenuCanvas/SettingsPanel/SaveSettingsBtn");
    GameDataManager::Instance().LoadProgress();
    EXPECT_EQ(Saved(), "en");
}

}  // namespace
