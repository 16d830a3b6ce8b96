#pragma once
// A booted game with its window open under the virtual X server, on 1/60 s frames, and the
// helpers the window's tests share: where a widget was drawn, a click there, a screenshot, the
// colour at a place of a widget, and the buttons kept inside the window at a size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "data/GameDataManager.h"
#include "desktop/DesktopWindow.h"
#include "desktop/Shot.h"
#include "platform/automation/Commands.h"
#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "platform/ui/Widgets.h"
#include "support/TestRuntime.h"

namespace hrtest {

class WindowFixture : public ::testing::Test {
  protected:
    /// Boots the game with `settings` laid over the shipped ones and opens the window.
    void OpenWindow(const nlohmann::json& settings = nlohmann::json::object()) {
        game.BootGame(settings);
        window.AddCommands(registry);
        hr::WindowOptions options;
        options.realTime = false;
        // The tests look at the screen through screenshots, which draw the frame themselves.
        options.drawEvery = 4;
        std::string error;
        ASSERT_TRUE(window.Open(game.rt(), options, error)) << error;
    }
    void TearDown() override { window.Close(); }
    /// From the consent dialog on the screen: Accept, the start's ad closed, on to the main
    /// menu, a second there.
    void ToMainMenu() {
        ClickAt("AcceptBtn");
        ASSERT_TRUE(game.RunUntil(
            [] { return hr::SandboxAdScreen::Get().Covering() != hr::SandboxAdKind::None; }, 10));
        hr::SandboxAdScreen::Get().Close();
        ASSERT_TRUE(
            game.RunUntil([this] { return game.rt().ActiveScene().name() == "MainMenu"; }, 10));
        game.RunSeconds(1);
    }

    /// Loads the level scene with level `level` of mode `mode` (0-based) and the steering kind
    /// `scheme` saved as the current ones, waits for the objective to type itself out and
    /// presses its OK button where it is drawn.
    void EnterLevel(
        int mode, int level,
        GameSettings::SteeringControlsType scheme = GameSettings::SteeringControlsType::TOUCH) {
        GameData& d = GameDataManager::Instance().gameData;
        d.currentMode = mode;
        d.currentLevel = level;
        d.gameSettings.steeringControls = scheme;
        game.rt().LoadScene("Gameplay");
        ASSERT_TRUE(game.RunUntil(
            [this] {
                const hr::GameObject* ok = game.rt().FindObject("OK_Btn");
                return ok && ok->activeInHierarchy();
            },
            15));
        game.RunFrames(2);
        ClickAt("OK_Btn");
        ASSERT_FALSE(game.rt().FindObject("GameplayCanvas/ObjectiveScreen")->activeInHierarchy());
    }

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
    /// Writes the screen to NAME.png in the data directory, or in HR_SHOTS_DIR when that is
    /// set (to look at what a player sees), and reads it back.
    Shot Screenshot(const std::string& name) {
        std::string error;
        const char* keep = std::getenv("HR_SHOTS_DIR");
        const std::string file =
            keep ? std::string(keep) + "/" + name + ".png" : game.data().File(name + ".png");
        EXPECT_TRUE(window.Screenshot(file, error)) << error;
        return Shot(file);
    }
    /// The colour at (fx, fy) of the widget's drawn rectangle.
    std::string FamilyAt(const Shot& shot, const std::string& path, float fx, float fy) {
        const hr::UiRect r = Drawn(path);
        return Family(
            shot.At(static_cast<int>(r.x + r.width * fx), static_cast<int>(r.y + r.height * fy)));
    }

    /// Resizes the window to `w` × `h`, expects every drawn button inside it, and returns how
    /// many buttons were drawn.
    int ButtonsInsideAt(int w, int h) {
        window.Resize(w, h);
        game.RunFrames(3);
        EXPECT_EQ(window.Width(), w);
        int buttons = 0;
        for (hr::Button* b : game.rt().FindObjectsOfType<hr::Button>()) {
            const std::optional<hr::UiRect> r = window.DrawnRect(b->gameObject());
            if (!r) continue;
            ++buttons;
            EXPECT_GE(r->x, 0) << b->gameObject().Path();
            EXPECT_GE(r->y, 0) << b->gameObject().Path();
            EXPECT_LE(r->x + r->width, w + 0.5f) << b->gameObject().Path();
            EXPECT_LE(r->y + r->height, h + 0.5f) << b->gameObject().Path();
        }
        return buttons;
    }

    TestRuntime game;
    hr::CommandRegistry registry;
    hr::desktop::DesktopWindow window;
};

}  // namespace hrtest
