/*
 * Checks the store and settings panels on a bare canvas, without the menu scene around them.
 * OpenWith builds both, and a test then activates the panel it needs, because the settings take
 * effect on opening and not when the scene loads. Store tests follow a rewarded video through to
 * the coins in the game data, the file and the text. Settings tests keep two states apart: the
 * game data, which changes at once, and the save file, which waits for the save button.
 */
#include <gtest/gtest.h>

#include "menus/MenuScreenFixture.h"
#include "menus/Settings.h"
#include "menus/Store.h"
#include "platform/audio/Audio.h"
#include "platform/ui/TextScale.h"
#include "scenes/MenuPanels.h"
#include "scenes/UiBuilder.h"

namespace {

class Panels : public hrtest::MenuScreenFixture {
  protected:
    // Both pointers are set while the scene is built and belong to the runtime of the latest
    // OpenWith.
    Store* store = nullptr;
    Settings* settings = nullptr;

    void OpenWith(const std::function<void(GameData&)>& before = {},
                  const nlohmann::json& overlay = nlohmann::json::object()) {
        Open(
            "Menu",
            [this](hr::Scene& s) {
                hr::GameObject& canvas = ui::Canvas(s, "MenuCanvas");
                store = &BuildStorePanel(canvas, canvas);
                hr::GameObject& panel = ui::Panel(canvas, "SettingsPanel");
                settings = &FillSettingsPanel(panel);
                // Hidden only after it has been filled, so that the test's own SetActive(true) is
                // the opening that applies the saved settings.
                panel.SetActive(false);
            },
            overlay, before);
    }
    bool On(const std::string& toggle) { return Object(toggle).GetComponent<hr::Toggle>()->isOn(); }
};

TEST_F(Panels, StoreGivesCoinsForAWatchedVideo) {
    OpenWith([](GameData& d) { d.coins = 5; });
    WaitForVideos();
    store->gameObject().SetActive(true);
    EXPECT_EQ(TextOf("MenuCanvas/StorePanel/CoinsText"), "5");
    t->Click("StoreVideoBtn");
    EndVideo(true);
    // The button pays 200 on top of the 5 coins the game began with.
    EXPECT_EQ(Data().coins, 205);
    EXPECT_EQ(SavedFile()["coins"], 205);
    EXPECT_EQ(TextOf("MenuCanvas/StorePanel/CoinsText"), "205");
}

TEST_F(Panels, StoreWithoutACoinTextStillPays) {
    OpenWith();
    WaitForVideos();
    store->gameObject().SetActive(true);
    // The text is optional: with none set, the coins must still reach the game data and the file.
    // The direct call below also passes its own amount, 100 instead of the button's 200.
    store->availableCoins = nullptr;
    store->WatchAdToGetCoins(100);
    EndVideo(true);
    EXPECT_EQ(Data().coins, 100);
    EXPECT_EQ(SavedFile()["coins"], 100);
}

TEST_F(Panels, StoreVideoNotReadyOrClosedEarly) {
    OpenWith({}, NoVideos());
    // No video can fill under these settings, so a fixed wait stands in for WaitForVideos.
    t->RunSeconds(8);
    store->gameObject().SetActive(true);
    t->Click("StoreVideoBtn");
    EXPECT_EQ(TextOf("ToastText"), "Video is not available right now. Try again!");
    EXPECT_EQ(hr::SandboxAdScreen::Get().Covering(), hr::SandboxAdKind::None);
    EXPECT_EQ(Data().coins, 0);
}

TEST_F(Panels, SettingsRestoreTheSavedVolumeAndSteering) {
    OpenWith([](GameData& d) {
        d.gameSettings.masterVolume = 0.3f;
        d.gameSettings.steeringControls = GameSettings::SteeringControlsType::TILT;
    });
    EXPECT_FLOAT_EQ(hr::AudioListener::volume(), 1) << "full volume until the panel opens";
    settings->gameObject().SetActive(true);
    EXPECT_FLOAT_EQ(settings->masterVolume->value(), 0.3f);
    EXPECT_FLOAT_EQ(hr::AudioListener::volume(), 0.3f);
    EXPECT_TRUE(On("TiltToggle"));
    EXPECT_FALSE(On("TouchToggle"));
    EXPECT_FALSE(On("SteerToggle"));
}

TEST_F(Panels, SettingsChangeTheRecordAndSaveOnlyOnSave) {
    OpenWith();
    settings->gameObject().SetActive(true);
    EXPECT_TRUE(On("TouchToggle"));
    settings->masterVolume->SetValue(0.6f);
    Object("SteerToggle").GetComponent<hr::Toggle>()->SetIsOn(true);
    // Switching one steering toggle on switches the others off, so the record ends with a single
    // kind.
    EXPECT_FALSE(On("TouchToggle"));
    EXPECT_FLOAT_EQ(hr::AudioListener::volume(), 0.6f);
    EXPECT_FLOAT_EQ(Data().gameSettings.masterVolume, 0.6f);
    EXPECT_EQ(Data().gameSettings.steeringControls, GameSettings::SteeringControlsType::STEER);
    EXPECT_EQ(SavedFile()["gameSettings"]["steeringControls"], 0) << "not saved yet";
    t->Click("SaveSettingsBtn");
    // The file holds the steering kind as a number: 0 for touch, 2 for steer.
    EXPECT_EQ(SavedFile()["gameSettings"]["steeringControls"], 2);
    EXPECT_FLOAT_EQ(SavedFile()["gameSettings"]["masterVolume"].get<float>(), 0.6f);
    EXPECT_FALSE(Active("SettingsPanel"));
}

// The text-size button steps 100 -> 125 -> 150 -> 100 %, every text follows at once, its label
// says the size, and the size is saved with the rest; a saved size applies when the panel opens.
TEST_F(Panels, TextSizeStepsThroughItsChoicesAndIsSaved) {
    OpenWith([](GameData& d) { d.gameSettings.textScale = 125; });
    EXPECT_EQ(hr::TextScale::Get().percent(), 100) << "laid-out size until the panel opens";
    settings->gameObject().SetActive(true);
    EXPECT_EQ(hr::TextScale::Get().percent(), 125);
    const hr::Text& label = *settings->textSizeLabel;
    EXPECT_EQ(label.text, "Text size: 125%");
    // Starting from 125, three clicks pass through 150, wrap to 100 and return to 125; the click
    // after the loop leaves 150 waiting to be saved.
    for (const int next : {150, 100, 125}) {
        t->Click("TextSizeBtn");
        EXPECT_EQ(Data().gameSettings.textScale, next);
        EXPECT_EQ(hr::TextScale::Get().percent(), next);
        std::string shown = "Text size: ";
        shown += std::to_string(next);
        shown += "%";
        EXPECT_EQ(label.text, shown);
    }
    t->Click("TextSizeBtn");
    // The file says 100 although the test began at 125, because OpenWith changes only the game
    // data in memory.
    EXPECT_EQ(SavedFile()["gameSettings"]["textScale"], 100) << "not saved yet";
    t->Click("SaveSettingsBtn");
    EXPECT_EQ(SavedFile()["gameSettings"]["textScale"], 150);
}

TEST_F(Panels, AnUnknownSteeringKindLeavesTheTogglesAlone) {
    OpenWith([](GameData& d) {
        // 7 matches no steering kind, so no toggle may be switched on and opening the panel must
        // still work.
        d.gameSettings.steeringControls = static_cast<GameSettings::SteeringControlsType>(7);
    });
    settings->gameObject().SetActive(true);
    EXPECT_FALSE(On("TouchToggle"));
    EXPECT_FALSE(On("TiltToggle"));
    EXPECT_FALSE(On("SteerToggle"));
}

}  // namespace
