// Every text a player reads fits its box, in every language, on a 16:9 and a 4:3 screen: none
// overflows, none is shrunk below a readable size. The screens are laid out as the window lays
// them out (its UI renderer, with the real fonts' metrics) but with no window: an ImGui context
// and the font atlas are all the measure needs, so the walk through the screens is headless.
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "data/GameDataManager.h"
#include "desktop/Fonts.h"
#include "desktop/Painter.h"
#include "desktop/UiRenderer.h"
#include "gameplay/GameplayController.h"
#include "gameplay/LevelComplete.h"
#include "menus/DailyRewardClaimHandler.h"
#include "menus/PlayerSelection.h"
#include "platform/core/GameObject.h"
#include "platform/device/Device.h"
#include "platform/locale/Catalogue.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Widgets.h"
#include "shell/MenuServices.h"
#include "shell/Toaster.h"
#include "support/TestRuntime.h"

namespace {

// The smallest text a player reads with ease: 12 pixels on a screen 720 pixels high, in
// proportion on others (12.8 pixels at 768).
constexpr float kReadablePixelsAt720 = 12;

struct Shape {
    const char* name;
    int width, height;
};
constexpr Shape kShapes[] = {{"16:9", 1280, 720}, {"4:3", 1024, 768}};

std::string Size(float w, float h) {
    std::ostringstream out;
    out.precision(1);
    out << std::fixed << w << " x " << h << " px";
    return out.str();
}

class TextFit : public ::testing::Test {
  protected:
    void SetUp() override {
        context_ = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        fonts_.Load();
        game.BootGame();
        hr::Device::Get().SetScreenSize(kShapes[0].width, kShapes[0].height);
        game.RunSeconds(0.5);
    }
    void TearDown() override {
        game.Shutdown();
        ImGui::DestroyContext(context_);
    }

    /// Lays the screen out in each language at each shape and fails on every text that
    /// overflows its box or is shrunk below the readable size (each text once, wherever it
    /// shows again). A language change makes the keyed texts on screen again; `show` raises
    /// again what holds a text made when it was shown (a toast, a dialog).
    void Check(const std::string& screen, const std::function<void()>& show = {}) {
        hr::Catalogue& catalogue = hr::Catalogue::Get();
        for (std::string_view language : hr::Catalogue::Languages()) {
            catalogue.Choose(language);
            if (show) show();
            for (const Shape& shape : kShapes)
                CheckAt(screen, std::string(language), shape);
        }
        catalogue.Choose(hr::Catalogue::Languages().front());
    }

    void CheckAt(const std::string& screen, const std::string& language, const Shape& shape) {
        LayOut(shape);
        const float readable = kReadablePixelsAt720 * static_cast<float>(shape.height) / 720;
        for (const hr::desktop::UiRenderer::LaidOutText& t : ui_.TextsLaidOut()) {
            const hr::Text* text = t.object ? t.object->GetComponent<hr::Text>() : nullptr;
            if (!text || hr::PlainText(text->text).empty()) continue;
            const bool overflows = t.fit.overflows;
            if (!overflows && t.fit.size >= readable - 0.01f) continue;
            if (!reported_.insert({t.object->Path(), text->text, shape.name}).second) continue;
            std::ostringstream why;
            why << screen << " at " << shape.name << " in " << language << ": " << t.object->Path()
                << " \"" << text->text << "\" ";
            if (overflows)
                why << "overflows its box of " << Size(t.box.width, t.box.height) << ": it takes "
                    << Size(t.fit.width, t.fit.height) << " at " << t.fit.size << " px";
            else
                why << "is shrunk from " << t.askedSize << " to " << t.fit.size
                    << " px to fit its box of " << Size(t.box.width, t.box.height)
                    << ", below the readable " << readable << " px";
            ADD_FAILURE() << why.str();
        }
    }

    /// Lays out every canvas at `shape` as the window would draw it.
    void LayOut(const Shape& shape) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = {static_cast<float>(shape.width), static_cast<float>(shape.height)};
        io.DeltaTime = 1.0f / 60;
        // A character the atlas lacked joins it, and the screen is laid out again.
        for (int pass = 0; pass < 2; ++pass) {
            ImGui::NewFrame();
            hr::desktop::Painter painter{ImGui::GetBackgroundDrawList(), fonts_.Regular(),
                                         fonts_.Bold()};
            painter.fonts = &fonts_;
            ui_.Draw(game.rt(), painter, static_cast<float>(shape.width),
                     static_cast<float>(shape.height));
            ImGui::EndFrame();
            if (!fonts_.Grow()) break;
        }
    }

    hr::GameObject& Object(const std::string& path) { return game.Object(path); }
    void Show(const std::string& path, bool shown) {
        Object(path).SetActive(shown);
        game.RunFrames(2);
    }
    void Press(const std::string& path, double seconds = 0.5) {
        game.Click(path);
        game.RunSeconds(seconds);
    }
    /// Waits up to `seconds` for a full-screen ad and closes it.
    void CloseAd(double seconds) {
        game.RunUntil(
            [] { return hr::SandboxAdScreen::Get().Covering() != hr::SandboxAdKind::None; },
            seconds);
        hr::SandboxAdScreen::Get().Close();
        game.RunFrames(2);
    }
    /// Waits for a level's objective to type itself out (its OK button shows).
    void WaitForObjective() {
        ASSERT_TRUE(game.RunUntil(
            [this] {
                const hr::GameObject* ok = game.rt().FindObject("OK_Btn");
                return GameplayController::Instance && ok && ok->activeInHierarchy();
            },
            20));
        game.RunFrames(2);
    }
    void WaitForScene(const std::string& scene) {
        ASSERT_TRUE(game.RunUntil([&] { return game.rt().ActiveScene().name() == scene; }, 20))
            << "no " << scene;
        game.RunSeconds(1.2);
    }

    hrtest::TestRuntime game;

  private:
    ImGuiContext* context_ = nullptr;
    hr::desktop::Fonts fonts_;
    hr::desktop::UiRenderer ui_;
    std::set<std::tuple<std::string, std::string, std::string>> reported_;
};

TEST_F(TextFit, EveryScreensTextsFitTheirBoxesInEveryLanguage) {
    // The first launch: the consent dialog, and over it the offline panel and a toast.
    ASSERT_EQ(game.rt().ActiveScene().name(), "Startup");
    Check("consent");
    Show("InternetChecker/NetworkNotAvailablePanel", true);
    Check("offline panel");
    Show("InternetChecker/NetworkNotAvailablePanel", false);
    Check("toast", [this] {
        MenuServices::ShowVideoNotAvailable();
        game.RunSeconds(0.5);
    });
    game.RunSeconds(2);

    Press("ConsentCanvas/ConsentDialog/AcceptBtn");
    CloseAd(10);  // the start's app-open ad
    WaitForScene("MainMenu");
    Check("main menu");
    Press("MainMenuCanvas/SettingsBtn");
    Check("settings");
    Press("MainMenuCanvas/SettingsPanel/KeysBtn");
    Check("driving keys");
    Show("MainMenuCanvas/SettingsPanel/KeysPanel", false);
    Show("MainMenuCanvas/SettingsPanel", false);
    Press("MainMenuCanvas/StoreBtn");
    Check("store");
    Show("MainMenuCanvas/StorePanel", false);
    Press("MainMenuCanvas/DailyRewardBtn");
    Check("daily reward");
    Press("MainMenuCanvas/DailyRewardPanel/ClaimBtn");
    Check("daily prize");
    // What each day's prize reads as on the reward panel.
    const auto& claim =
        *Object("MainMenuCanvas/DailyRewardPanel").GetComponent<DailyRewardClaimHandler>();
    for (int day = 1; claim.dailyReward->Prize(day); ++day) {
        DailyRewardClaimHandler::ShowReward(*claim.rewardText, *claim.dailyReward->Prize(day));
        Check("daily prize of day " + std::to_string(day));
    }
    Show("MainMenuCanvas/RewardPanel", false);
    Show("MainMenuCanvas/DailyRewardPanel", false);
    Show("MainMenuCanvas/ExitDialog", true);
    Check("exit dialog");
    Show("MainMenuCanvas/ExitDialog", false);
    Press("MainMenuCanvas/PlayBtn");
    Check("main menu's loading screen");
    game.RunSeconds(1.2);
    Check("ad-loading notice");
    CloseAd(10);

    // The garage, every truck in turn.
    WaitForScene("PlayerSelection");
    Check("garage");
    const size_t trucks = game.rt().FindObjectOfType<PlayerSelection>()->players.size();
    for (size_t i = 1; i < trucks; ++i) {
        Press("PlayerSelectionCanvas/NextTruckBtn", 0.2);
        Check("garage, truck " + std::to_string(i + 1));
    }
    Press("PlayerSelectionCanvas/BuyBtn");
    ASSERT_TRUE(Object("PlayerSelectionCanvas/NoticeDialog").activeInHierarchy());
    Check("not-enough-coins notice");
    Show("PlayerSelectionCanvas/NoticeDialog", false);
    Press("PlayerSelectionCanvas/StoreBtn");
    Check("garage's store");
    Show("PlayerSelectionCanvas/StorePanel", false);

    // The level selection of both modes, and the dialog of a locked level.
    game.rt().LoadScene("LevelSelection");
    WaitForScene("LevelSelection");
    Check("mode selection");
    Press("LevelSelectionCanvas/ModeSelectionPanel/Mode1Btn", 1);
    Check("levels of the first mode");
    Check("locked-level dialog", [this] {
        if (Object("Toaster/Dialog").activeInHierarchy()) Press("Toaster/Dialog/NegativeBtn");
        Press("LevelSelectionCanvas/LevelSelectionPannel/Mode1Levels/Level2");
        ASSERT_TRUE(Object("Toaster/Dialog").activeInHierarchy());
    });
    Press("Toaster/Dialog/NegativeBtn");
    Press("LevelSelectionCanvas/LevelSelectionPannel/ModesBackBtn");
    Press("LevelSelectionCanvas/ModeSelectionPanel/Mode2Btn", 1);
    Check("levels of the second mode");

    // A level: its objective (and every level's objective in the same box), the HUD, the
    // pause screen, the complete screen, the failed screen with each reason, the loading screen.
    GameData& d = GameDataManager::Instance().gameData;
    d.currentMode = 0;
    d.currentLevel = 0;
    game.rt().LoadScene("Gameplay");
    WaitForObjective();
    Check("objective");
    GameplayController& level = *GameplayController::Instance;
    for (size_t m = 0; m < level.modes.size(); ++m)
        for (size_t i = 0; i < level.modes[m].levels.size(); ++i) {
            hr::SetText(*level.ObjectiveText, level.modes[m].levels[i].levelObjText);
            Check("objective of mode " + std::to_string(m + 1) + ", level " +
                  std::to_string(i + 1));
        }
    Press("GameplayCanvas/ObjectiveScreen/OK_Btn");
    Check("HUD");
    const LevelComplete* finish = game.rt().FindObjectOfType<LevelComplete>();
    ASSERT_NE(finish, nullptr);
    Check("the finish's reminder toast", [this, finish] {
        Toaster::Instance->ShowToast(ToastType::WARNING, finish->reminder, 2.5);
        game.RunSeconds(0.5);
    });
    Press("GameplayCanvas/HUD/PauseBtn", 0.3);
    Check("pause");
    CloseAd(5);
    Press("GameplayCanvas/PauseScreen/ResumeBtn");
    level.LevelComplete(0);
    game.RunSeconds(3);
    Check("level complete");
    CloseAd(5);
    Press("GameplayCanvas/LevelCompleteScreen/ReplayBtn", 0.3);
    Check("level's loading screen");
    WaitForObjective();
    GameplayController& again = *GameplayController::Instance;
    again.HideObjective();
    game.RunFrames(2);
    again.LevelFailed(0, 0);
    game.RunSeconds(0.5);
    hr::Text& reason =
        *Object("GameplayCanvas/LevelFailedScreen/LevelFailReason").GetComponent<hr::Text>();
    for (size_t r = 0; r < again.levelFailReasons.size(); ++r) {
        hr::SetText(reason, again.levelFailReasons[r]);
        Check("level failed, reason " + std::to_string(r));
    }

    // Back in the level selection the won level's card says so.
    CloseAd(5);
    game.rt().LoadScene("LevelSelection");
    WaitForScene("LevelSelection");
    Press("LevelSelectionCanvas/ModeSelectionPanel/Mode1Btn", 1);
    Check("levels of the first mode, the first won");
}

}  // namespace
