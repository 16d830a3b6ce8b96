// The window under a virtual X server with Mesa's software OpenGL: it opens, draws every
// screen where the builders put the widgets, turns clicks at drawn rectangles into presses,
// keeps the buttons inside the window at any size, and covers the game with the sandbox ads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/DesktopWindow.h"
#include "desktop/WindowFixture.h"
#include "platform/audio/Audio.h"
#include "platform/automation/Commands.h"
#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/KeyBindings.h"
#include "support/TestRuntime.h"

namespace {

using hrtest::Shot;

class WindowTest : public hrtest::WindowFixture {
  protected:
    void SetUp() override {
        OpenWindow({{"Consent", {{"privacyLink", "https://example.invalid/privacy"}}}});
        game.RunSeconds(0.5);
    }
};

TEST_F(WindowTest, OpensAtTheAskedSize) {
    EXPECT_TRUE(window.IsOpen());
    EXPECT_EQ(window.Width(), 1280);
    EXPECT_EQ(window.Height(), 720);
}

// Each screen on its way from the consent dialog to the level selection, with the colour a
// player sees where its main widgets stand.
TEST_F(WindowTest, EveryScreenShowsItsWidgetsWhereTheyStand) {
    struct Check {
        const char* path;
        const char* family;
        float fx = 0.5f, fy = 0.25f;  // where in the widget: above a button's label
    };
    auto expectScreen = [&](const std::string& name, const std::vector<Check>& checks) {
        SCOPED_TRACE(name);
        const Shot shot = Screenshot(name);
        ASSERT_TRUE(shot.Loaded());
        EXPECT_GT(shot.DistinctColours(), 6) << "the screen is blank";
        for (const Check& c : checks)
            EXPECT_EQ(FamilyAt(shot, c.path, c.fx, c.fy), c.family) << c.path;
    };
    expectScreen("consent", {{"AcceptBtn", "green"},
                             {"DeclineBtn", "grey"},
                             {"PrivacyBtn", "blue"},
                             {"ConsentCanvas/ConsentDialog", "blue", 0.05f, 0.5f}});

    ToMainMenu();
    expectScreen("mainmenu", {{"PlayBtn", "green"},
                              {"StoreBtn", "orange"},
                              {"SettingsBtn", "grey"},
                              {"RateUsBtn", "blue"}});

    ClickAt("PlayBtn");
    ASSERT_TRUE(game.RunUntil(
        [] { return hr::SandboxAdScreen::Get().Covering() == hr::SandboxAdKind::Interstitial; },
        20));
    game.RunFrames(2);
    expectScreen("interstitial", {});
    hr::SandboxAdScreen::Get().Close();
    ASSERT_TRUE(
        game.RunUntil([this] { return game.rt().ActiveScene().name() == "PlayerSelection"; }, 20));
    game.RunSeconds(1);
    // The first truck, red, stands lit in the middle of the 3D garage.
    EXPECT_GT(Screenshot("garage-truck").MiddleShare("red"), 0.05);
    expectScreen("garage", {{"PlayBtn", "green"},
                            {"NextTruckBtn", "blue"},
                            {"BackBtn", "grey"},
                            {"PlayerSelectionCanvas/Stats/SpeedBar/Fill", "green", 0.1f, 0.5f}});

    ClickAt("PlayBtn");
    ASSERT_TRUE(
        game.RunUntil([this] { return game.rt().ActiveScene().name() == "LevelSelection"; }, 20));
    hr::SandboxAdScreen::Get().Close();
    game.RunSeconds(1);
    expectScreen("levelselection", {{"Mode1Btn", "orange", 0.5f, 0.9f},
                                    {"Mode2Btn", "blue", 0.5f, 0.9f},
                                    {"LevelSelectionCanvas/ModeSelectionPanel/BackBtn", "grey"}});
}

TEST_F(WindowTest, AFullScreenAdCoversTheGameAndItsCloseButtonClosesIt) {
    ClickAt("AcceptBtn");
    ASSERT_TRUE(game.RunUntil(
        [] { return hr::SandboxAdScreen::Get().Covering() == hr::SandboxAdKind::AppOpen; }, 10));
    game.RunFrames(2);
    const Shot shot = Screenshot("appopen");
    ASSERT_TRUE(shot.Loaded());
    EXPECT_GT(shot.DistinctColours(), 4);
    // The close button stands in the top-right corner: a click there is the player's close.
    window.Click(static_cast<float>(window.Width() - 24 - 32), 24 + 32);
    game.RunFrames(3);
    EXPECT_EQ(hr::SandboxAdScreen::Get().Covering(), hr::SandboxAdKind::None);
    EXPECT_GE(game.LogTime("appopen ad closed early"), 0);
}

TEST_F(WindowTest, AClickPressesTheButtonDrawnThereAndNothingElse) {
    // On the dialog's panel, away from its buttons: nothing happens.
    const hr::UiRect dialog = Drawn("ConsentCanvas/ConsentDialog");
    window.Click(dialog.x + 20, dialog.y + dialog.height / 2);
    game.RunFrames(3);
    EXPECT_LT(game.LogTime("Consent: given and stored"), 0);
    ClickAt("AcceptBtn");
    game.RunFrames(2);
    EXPECT_GE(game.LogTime("Consent: given and stored"), 0);
}

TEST_F(WindowTest, ButtonsStayInsideTheWindowAtAnySize) {
    ToMainMenu();
    struct Size {
        int w, h;
    };
    for (const Size s :
         {Size{1280, 720}, Size{1024, 768}, Size{800, 600}, Size{1920, 1080}, Size{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        EXPECT_GE(ButtonsInsideAt(s.w, s.h), 8);
    }
}

/// The clip the main menu's music player plays ("" when none plays).
std::string MenuSong(hr::Runtime& rt) {
    hr::GameObject* player = rt.FindObject("MainMenuCanvas/MusicPlayer");
    const hr::AudioSource* s = player ? player->GetComponent<hr::AudioSource>() : nullptr;
    return s && s->isPlaying() && s->clip ? s->clip->name : "";
}

// The song itself is listened to: a button's click, a voice of the window's own at the volume
// of its moment, may still be sounding out in real time.
TEST_F(WindowTest, TheMenuMusicPlaysAndTheVolumeSliderAppliesAtOnce) {
    ToMainMenu();
    ASSERT_GE(window.Sound().VoiceCount(), 1) << "no sound device (SDL_AUDIODRIVER=dummy?)";
    const std::string song = MenuSong(game.rt());
    ASSERT_NE(song, "");
    EXPECT_NEAR(window.Sound().VoiceOf(song).volume, hr::AudioListener::volume(), 1e-3);

    ClickAt("MainMenuCanvas/SettingsBtn");
    game.RunSeconds(0.5);
    // A press a fifth of the way along the slider sets the volume there, heard in that frame.
    const hr::UiRect slider = Drawn("MainMenuCanvas/SettingsPanel/VolumeSlider");
    window.Click(slider.x + slider.width * 0.2f, slider.y + slider.height / 2);
    game.RunFrames(2);
    EXPECT_NEAR(hr::AudioListener::volume(), 0.2f, 0.02f);
    EXPECT_NEAR(window.Sound().VoiceOf(song).volume, 0.2f, 0.02f);
}

}  // namespace

namespace {

// A row of the keys panel waits for the next key and shows it; the window drives with it.
TEST_F(WindowTest, TheDrivingKeysAreReboundInSettings) {
    ToMainMenu();
    ClickAt("MainMenuCanvas/SettingsBtn");
    ClickAt("MainMenuCanvas/SettingsPanel/KeysBtn");
    const std::string row = "MainMenuCanvas/SettingsPanel/KeysPanel/Row_throttle/KeyBtn";
    EXPECT_EQ(game.rt().FindObject(row + "/Text")->GetComponent<hr::Text>()->text, "W");
    ClickAt(row);
    EXPECT_EQ(game.rt().FindObject(row + "/Text")->GetComponent<hr::Text>()->text, "Press a key");
    // The panel's key press is the binding, not a back key or a drive.
    window.Key("I", true);
    window.Key("I", false);
    game.RunFrames(2);
    EXPECT_EQ(game.rt().FindObject(row + "/Text")->GetComponent<hr::Text>()->text, "I");
    EXPECT_EQ(hr::KeyBindings::Get().KeyFor(hr::DrivingAction::Throttle), "I");
    // Escape while a row waits gives up the wait and keeps the panel open.
    ClickAt("MainMenuCanvas/SettingsPanel/KeysPanel/Row_left/KeyBtn");
    window.Key("Escape", true);
    window.Key("Escape", false);
    game.RunFrames(2);
    EXPECT_EQ(hr::KeyBindings::Get().KeyFor(hr::DrivingAction::Left), "A");
    EXPECT_TRUE(
        game.rt().FindObject("MainMenuCanvas/SettingsPanel/KeysPanel")->activeInHierarchy());
    ClickAt("MainMenuCanvas/SettingsPanel/KeysPanel/DefaultsBtn");
    EXPECT_EQ(hr::KeyBindings::Get().KeyFor(hr::DrivingAction::Throttle), "W");
}

TEST_F(WindowTest, F11AndAltEnterSwitchFullScreenAndThePlacementIsKept) {
    window.Close();
    hr::WindowOptions options;
    options.realTime = false;
    options.drawEvery = 4;
    options.rememberPlacement = true;
    std::string error;
    ASSERT_TRUE(window.Open(game.rt(), options, error)) << error;
    window.Resize(1000, 600);
    game.RunFrames(3);
    window.Key("F11", true);
    window.Key("F11", false);
    game.RunFrames(3);
    EXPECT_TRUE(window.Fullscreen());
    window.Close();

    // Left in full screen, it opens in full screen; Alt+Enter brings back the kept size.
    ASSERT_TRUE(window.Open(game.rt(), options, error)) << error;
    game.RunFrames(3);
    EXPECT_TRUE(window.Fullscreen());
    window.Key("Left Alt", true);
    window.Key("Return", true);
    window.Key("Return", false);
    window.Key("Left Alt", false);
    game.RunFrames(3);
    EXPECT_FALSE(window.Fullscreen());
    EXPECT_EQ(window.Width(), 1000);
    EXPECT_EQ(window.Height(), 600);
}

TEST_F(WindowTest, TheGameHearsWhenTheWindowLosesAndRegainsTheFocus) {
    window.Focus(false);
    game.RunFrames(2);
    EXPECT_FALSE(game.rt().ApplicationFocused());
    window.Focus(true);
    game.RunFrames(2);
    EXPECT_TRUE(game.rt().ApplicationFocused());
}

}  // namespace

namespace {

class MenuKeysTest : public WindowTest {
  protected:
    void Press(const std::string& key) {
        window.Key(key, true);
        window.Key(key, false);
        game.RunFrames(2);
    }
    std::string FocusedPath() {
        const hr::GameObject* o = hr::EventSystem::Get().currentSelectedGameObject();
        return o ? o->Path() : "";
    }
};

// Tab reaches every control a click could, the arrows go to the nearest one, and Enter presses:
// the settings are opened and changed without the mouse; what the panel covers is never focused.
TEST_F(MenuKeysTest, TabArrowsAndEnterWorkTheMenusAndSkipWhatAPanelCovers) {
    ToMainMenu();
    for (int i = 0; i < 40 && FocusedPath() != "MainMenuCanvas/SettingsBtn"; ++i)
        Press("Tab");
    ASSERT_EQ(FocusedPath(), "MainMenuCanvas/SettingsBtn");
    Press("Return");
    ASSERT_TRUE(game.rt().FindObject("MainMenuCanvas/SettingsPanel")->activeInHierarchy());

    const hr::UiRect panel = Drawn("MainMenuCanvas/SettingsPanel");
    for (int i = 0; i < 30; ++i) {
        Press("Tab");
        const hr::GameObject* o = hr::EventSystem::Get().currentSelectedGameObject();
        ASSERT_NE(o, nullptr);
        const hr::UiRect r = Drawn(o->Path());
        const bool insidePanel = r.x >= panel.x && r.x + r.width <= panel.x + panel.width &&
                                 r.y >= panel.y && r.y + r.height <= panel.y + panel.height;
        const bool clearOfPanel = r.x + r.width <= panel.x || r.x >= panel.x + panel.width ||
                                  r.y + r.height <= panel.y || r.y >= panel.y + panel.height;
        EXPECT_TRUE(insidePanel == (o->Path().find("SettingsPanel") != std::string::npos) ||
                    clearOfPanel)
            << o->Path() << " is focused under the panel";
    }

    // From the first steering toggle, right goes to the next one, and Enter switches it on.
    for (int i = 0; i < 40 && FocusedPath().find("TouchToggle") == std::string::npos; ++i)
        Press("Tab");
    Press("Right");
    EXPECT_NE(FocusedPath().find("TiltToggle"), std::string::npos) << FocusedPath();
    // The ring stands six pixels out from the focused control.
    const Shot shot = Screenshot("focus");
    const hr::UiRect tilt = Drawn(FocusedPath());
    EXPECT_EQ(hrtest::Family(
                  shot.At(static_cast<int>(tilt.x + tilt.width / 2), static_cast<int>(tilt.y - 6))),
              "yellow")
        << "no focus ring";
    Press("Return");
    EXPECT_TRUE(game.rt()
                    .FindObject("MainMenuCanvas/SettingsPanel/SteeringGroup/TiltToggle")
                    ->GetComponent<hr::Toggle>()
                    ->isOn());
}

}  // namespace
