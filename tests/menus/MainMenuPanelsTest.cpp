// The main menu as the game builds it, with the menus' panels hung under it.
#include <gtest/gtest.h>

#include "data/GameDataManager.h"
#include "platform/audio/Audio.h"
#include "platform/device/Device.h"
#include "platform/ui/Widgets.h"
#include "support/TestRuntime.h"

namespace {

// Boots the game as a whole, so nothing here builds a menu object by hand: a test names objects by
// their path under MainMenuCanvas.
struct MainMenuPanels : ::testing::Test {
    hrtest::TestRuntime t;

    void Open(float savedVolume) {
        t.BootGame();
        hr::Device::Get().SetReachabilityOverride(
            hr::NetworkReachability::ReachableViaLocalAreaNetwork);
        // The volume goes into the game data after the boot and before the scene loads, because
        // the menu reads it as it starts.
        GameDataManager::Instance().gameData.gameSettings.masterVolume = savedVolume;
        t.rt().LoadScene("MainMenu");
        t.RunFrames(1);
        // A failed ASSERT in a helper leaves the helper, not the test that called it.
        ASSERT_EQ(t.rt().ActiveScene().name(), "MainMenu");
    }
    hr::GameObject& Object(const std::string& path) { return t.Object(path); }
};

TEST_F(MainMenuPanels, TheSavedVolumeAppliesWhenTheMenuStarts) {
    Open(0.3f);
    EXPECT_FLOAT_EQ(hr::AudioListener::volume(), 0.3f);
    // The settings panel is still closed here, so the volume above was applied by the menu and not
    // by opening the panel.
    EXPECT_FALSE(Object("MainMenuCanvas/SettingsPanel").activeSelf());
    t.Click("MainMenuCanvas/SettingsBtn");
    EXPECT_TRUE(Object("MainMenuCanvas/SettingsPanel/VolumeSlider").activeInHierarchy());
}

TEST_F(MainMenuPanels, ADailyPrizeReachesTheMenusCoins) {
    Open(1);
    t.Click("MainMenuCanvas/DailyRewardBtn");
    t.Click("MainMenuCanvas/DailyRewardPanel/ClaimBtn");
    EXPECT_TRUE(Object("MainMenuCanvas/RewardPanel").activeSelf());
    // The claim refreshes the menu's coins at once, before the menu's next frame.
    EXPECT_EQ(Object("MainMenuCanvas/CoinsPanel/CoinsText").GetComponent<hr::Text>()->text, "100");
    // The store panel was not opened by this test, yet its own coin text must show the prize too.
    EXPECT_EQ(Object("MainMenuCanvas/StorePanel/CoinsText").GetComponent<hr::Text>()->text, "100");
}

}  // namespace
