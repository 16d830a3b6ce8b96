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
#include "platform/ui/Widgets.h"
#include "support/TestRuntime.h"

namespace {

using hrtest::Shot;

class WindowTest : public hrtest::WindowFixture {
  protected:
    void SetUp() override {
        OpenWindow({{"Consent", {{"privacyLink", "https://example.invalid/privacy"}}}});
        game.RunSeconds(0.5);
    }
    void ToMainMenu() {
        ClickAt("AcceptBtn");
        ASSERT_TRUE(game.RunUntil(
            [] { return hr::SandboxAdScreen::Get().Covering() != hr::SandboxAdKind::None; }, 10));
        hr::SandboxAdScreen::Get().Close();
        ASSERT_TRUE(
            game.RunUntil([this] { return game.rt().ActiveScene().name() == "MainMenu"; }, 10));
        game.RunSeconds(1);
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
