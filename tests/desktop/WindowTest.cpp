// The window under a virtual X server with Mesa's software OpenGL: it opens, draws every
// screen where the builders put the widgets, turns clicks at drawn rectangles into presses,
// keeps the buttons inside the window at any size, and covers the game with the sandbox ads.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <string>
#include <vector>

#include "desktop/DesktopWindow.h"
#include "platform/audio/Audio.h"
#include "platform/automation/Commands.h"
#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "platform/ui/Widgets.h"
#include "support/TestRuntime.h"

namespace {

using hr::desktop::DesktopWindow;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class Shot {
  public:
    explicit Shot(const std::string& path) {
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &w_, &h_, &n, 3);
        if (data) pixels_.assign(data, data + static_cast<size_t>(w_) * h_ * 3);
        stbi_image_free(data);
    }
    bool Loaded() const { return !pixels_.empty(); }
    Rgb At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * w_ + x) * 3;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    /// Different colours in a coarse grid: a blank screen has one.
    int DistinctColours() const {
        std::vector<int> seen;
        for (int y = 0; y < h_; y += 16)
            for (int x = 0; x < w_; x += 16) {
                const Rgb c = At(x, y);
                const int key = (c.r / 32) << 6 | (c.g / 32) << 3 | (c.b / 32);
                if (std::find(seen.begin(), seen.end(), key) == seen.end()) seen.push_back(key);
            }
        return static_cast<int>(seen.size());
    }
    int width() const { return w_; }
    int height() const { return h_; }

  private:
    int w_ = 0, h_ = 0;
    std::vector<unsigned char> pixels_;
};

// The colour family a widget shows: what a person would call it at a glance.
std::string Family(Rgb c) {
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    if (hi < 60) return "dark";
    if (hi - lo < 40) return "grey";
    if (c.g == hi && c.g > c.r + 30) return "green";
    if (c.b == hi && c.b > c.r + 30) return "blue";
    if (c.r == hi && c.g > c.b + 40) return c.g > c.r * 0.75 ? "yellow" : "orange";
    if (c.r == hi) return "red";
    return "other";
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game.BootGame({{"Consent", {{"privacyLink", "https://example.invalid/privacy"}}}});
        window.AddCommands(registry);
        hr::WindowOptions options;
        options.realTime = false;
        std::string error;
        ASSERT_TRUE(window.Open(game.rt(), options, error)) << error;
        game.RunSeconds(0.5);
    }
    void TearDown() override { window.Close(); }

    hr::UiRect Drawn(const std::string& path) {
        const hr::GameObject* o = game.rt().FindObject(path);
        const std::optional<hr::UiRect> r = o ? window.DrawnRect(*o) : std::nullopt;
        EXPECT_TRUE(r.has_value()) << path << " was not drawn";
        return r.value_or(hr::UiRect{});
    }
    void ClickAt(const std::string& path) {
        const hr::UiRect r = Drawn(path);
        window.Click(r.x + r.width / 2, r.y + r.height / 2);
        game.RunFrames(2);
    }
    Shot Screenshot(const std::string& name) {
        std::string error;
        const std::string file = game.data().File(name + ".png");
        EXPECT_TRUE(window.Screenshot(file, error)) << error;
        return Shot(file);
    }
    // The colour at (fx, fy) of the widget's drawn rectangle.
    std::string FamilyAt(const Shot& shot, const std::string& path, float fx, float fy) {
        const hr::UiRect r = Drawn(path);
        return Family(
            shot.At(static_cast<int>(r.x + r.width * fx), static_cast<int>(r.y + r.height * fy)));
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

    hrtest::TestRuntime game;
    hr::CommandRegistry registry;
    DesktopWindow window;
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
        window.Resize(s.w, s.h);
        game.RunFrames(3);
        ASSERT_EQ(window.Width(), s.w);
        int buttons = 0;
        for (hr::Button* b : game.rt().FindObjectsOfType<hr::Button>()) {
            const std::optional<hr::UiRect> r = window.DrawnRect(b->gameObject());
            if (!r) continue;
            ++buttons;
            EXPECT_GE(r->x, 0) << b->gameObject().Path();
            EXPECT_GE(r->y, 0) << b->gameObject().Path();
            EXPECT_LE(r->x + r->width, s.w + 0.5f) << b->gameObject().Path();
            EXPECT_LE(r->y + r->height, s.h + 0.5f) << b->gameObject().Path();
        }
        EXPECT_GE(buttons, 8);
    }
}

TEST_F(WindowTest, TheMenuMusicPlaysAndTheVolumeSliderAppliesAtOnce) {
    ToMainMenu();
    ASSERT_GE(window.Sound().VoiceCount(), 1) << "no sound device (SDL_AUDIODRIVER=dummy?)";
    EXPECT_NEAR(window.Sound().LoudestVolume(), hr::AudioListener::volume(), 1e-3);

    ClickAt("MainMenuCanvas/SettingsBtn");
    game.RunSeconds(0.5);
    // A press a fifth of the way along the slider sets the volume there, heard in that frame.
    const hr::UiRect slider = Drawn("MainMenuCanvas/SettingsPanel/VolumeSlider");
    window.Click(slider.x + slider.width * 0.2f, slider.y + slider.height / 2);
    game.RunFrames(2);
    EXPECT_NEAR(hr::AudioListener::volume(), 0.2f, 0.02f);
    EXPECT_NEAR(window.Sound().LoudestVolume(), 0.2f, 0.02f);
}

}  // namespace
