// The back key on the game's menu screens: the topmost open panel or dialog closes first, one
// per press; with nothing open the main menu asks before quitting and the garage and the level
// selection go back; the exit question never opens over another panel.
#include "shell/BackKeyHandler.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "support/TestRuntime.h"

namespace {

// One step: a click on PATH, or "back" (a press and release of the back key); then what is
// open and what is not.
struct Step {
    std::string action;
    std::vector<std::string> open;
    std::vector<std::string> closed;
};
struct Screen {
    const char* scene;
    std::vector<Step> steps;
};

class BackKey : public ::testing::TestWithParam<Screen> {
  protected:
    hrtest::TestRuntime t;
};

TEST_P(BackKey, ClosesTheTopmostPanelFirstThenActsForTheScreen) {
    const Screen& screen = GetParam();
    t.BootGame();
    hr::Device::Get().SetReachabilityOverride(
        hr::NetworkReachability::ReachableViaLocalAreaNetwork);
    t.rt().LoadScene(screen.scene);
    t.RunSeconds(1.5);  // the fade-in is over
    ASSERT_EQ(t.rt().ActiveScene().name(), screen.scene);
    for (const Step& step : screen.steps) {
        if (step.action == "back") {
            hr::Device::Get().PressBackKey();
            t.RunFrames(1);
            t.RunSeconds(0.5);  // released; a closing animation has ended
        } else {
            t.Click(step.action);
            t.RunSeconds(0.5);
        }
        for (const std::string& path : step.open) {
            const hr::GameObject* o = t.rt().FindObject(path);
            EXPECT_TRUE(o && o->activeInHierarchy()) << step.action << ": " << path;
        }
        for (const std::string& path : step.closed) {
            const hr::GameObject* o = t.rt().FindObject(path);
            EXPECT_TRUE(o && !o->activeInHierarchy()) << step.action << ": " << path;
        }
    }
}

const std::string kMenu = "MainMenuCanvas/";
const std::string kLevels = "LevelSelectionCanvas/";
const std::string kGarage = "PlayerSelectionCanvas/";

INSTANTIATE_TEST_SUITE_P(
    Screens, BackKey,
    ::testing::Values(Screen{"MainMenu",
                             {{kMenu + "StoreBtn", {kMenu + "StorePanel"}, {}},
                              {"back", {}, {kMenu + "StorePanel", kMenu + "ExitDialog"}},
                              {kMenu + "SettingsBtn", {kMenu + "SettingsPanel"}, {}},
                              {"back", {}, {kMenu + "SettingsPanel", kMenu + "ExitDialog"}},
                              {kMenu + "DailyRewardBtn", {kMenu + "DailyRewardPanel"}, {}},
                              {"ClaimBtn", {kMenu + "RewardPanel"}, {}},
                              {"back", {kMenu + "DailyRewardPanel"}, {kMenu + "RewardPanel"}},
                              {"back", {}, {kMenu + "DailyRewardPanel", kMenu + "ExitDialog"}},
                              {"back", {kMenu + "ExitDialog"}, {}},
                              {"back", {}, {kMenu + "ExitDialog"}}}},
                      Screen{"PlayerSelection",
                             {{kGarage + "StoreBtn", {kGarage + "StorePanel"}, {}},
                              {"back", {}, {kGarage + "StorePanel", kGarage + "LoadingScreen"}},
                              {"back", {kGarage + "LoadingScreen"}, {}}}},
                      Screen{
                          "LevelSelection",
                          {{"Mode1Btn", {kLevels + "LevelSelectionPannel"}, {}},
                           {"Level2", {"Toaster/Dialog"}, {}},
                           {"back", {kLevels + "LevelSelectionPannel"}, {"Toaster/Dialog"}},
                           {"back",
                            {kLevels + "ModeSelectionPanel"},
                            {kLevels + "LevelSelectionPannel", kLevels + "LoadingScreen"}},
                           {kLevels + "ModeSelectionPanel/StoreBtn", {kLevels + "StorePanel"}, {}},
                           {"back", {}, {kLevels + "StorePanel", kLevels + "LoadingScreen"}},
                           {"back", {kLevels + "LoadingScreen"}, {}}}}),
    [](const auto& info) { return std::string(info.param.scene); });

// A dialog opened while the key is held does not let the exit question open over it.
TEST(BackKeyHeld, NeverOpensTheExitDialogOverAnotherPanel) {
    hrtest::TestRuntime t;
    t.BootGame();
    t.rt().LoadScene("MainMenu");
    t.RunSeconds(1.5);
    t.Click("MainMenuCanvas/StoreBtn");
    for (int i = 0; i < 3; ++i) {
        hr::Device::Get().PressBackKey();
        t.RunFrames(1);
    }
    EXPECT_FALSE(t.rt().FindObject("MainMenuCanvas/StorePanel")->activeSelf());
    EXPECT_FALSE(t.rt().FindObject("MainMenuCanvas/ExitDialog")->activeSelf())
        << "the press that closed the store does nothing more";
}

}  // namespace
