// The screens as a player meets them in the window: the level cards with their padlocks and the
// wheel that scrolls them, and every screen's buttons clear of the banners and MRECs at 16:9,
// 4:3 and 21:9.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/GameDataManager.h"
#include "desktop/AdOverlay.h"
#include "desktop/WindowFixture.h"
#include "gameplay/GameplayController.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "platform/ui/InputRouting.h"
#include "platform/ui/Widgets.h"

namespace {

using hrtest::Shot;

bool Overlap(const hr::UiRect& a, const hr::UiRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Appended piece by piece: GCC 12 at -O3 takes `"(" + std::to_string(n)` for an overlapping
// copy and warns (-Wrestrict).
std::string Text(const hr::UiRect& r) {
    std::string text = "(";
    text += std::to_string(static_cast<int>(r.x));
    text += ", ";
    text += std::to_string(static_cast<int>(r.y));
    text += ", ";
    text += std::to_string(static_cast<int>(r.width));
    text += " x ";
    text += std::to_string(static_cast<int>(r.height));
    text += ")";
    return text;
}

class ScreensWindowTest : public hrtest::WindowFixture {
  protected:
    void SetUp() override {
        OpenWindow();
        game.RunSeconds(0.5);
    }
    void Load(const std::string& scene) {
        game.rt().LoadScene(scene);
        ASSERT_TRUE(game.RunUntil([&] { return game.rt().ActiveScene().name() == scene; }, 10));
        game.RunSeconds(1.5);
    }
    bool Shown(const std::string& path) {
        const hr::GameObject* o = game.rt().FindObject(path);
        return o && o->activeInHierarchy();
    }

    // At each shape of screen: no banner or MREC on a button the player can press, nor on the
    // shown loading bar; with `rigInView`, none on the middle of the screen where the follow
    // camera holds the truck. `slots` is how many ads the screen shows.
    void ExpectClearOfAds(const std::string& screen, size_t slots, bool rigInView = false) {
        struct Size {
            const char* shape;
            int w, h;
        };
        for (const Size s :
             {Size{"16:9", 1280, 720}, Size{"4:3", 1024, 768}, Size{"21:9", 1680, 720}}) {
            SCOPED_TRACE(screen + " at " + s.shape);
            window.Resize(s.w, s.h);
            game.RunFrames(4);
            const std::vector<hr::UiRect> ads = window.AdSlots();
            EXPECT_EQ(ads.size(), slots);
            Screenshot(screen + "-" + std::to_string(s.w) + "x" + std::to_string(s.h));
            std::vector<std::pair<std::string, hr::UiRect>> keepClear;
            for (hr::Button* b : game.rt().FindObjectsOfType<hr::Button>()) {
                const auto r = window.DrawnRect(b->gameObject());
                if (r && b->interactable && hr::InputReaches(b->gameObject()))
                    keepClear.emplace_back(b->gameObject().Path(), *r);
            }
            for (const char* bar : {"MainMenuCanvas/LoadingScreen/LoadingBar",
                                    "GameplayCanvas/LoadingScreen/LoadingBar",
                                    "PlayerSelectionCanvas/LoadingScreen/LoadingBar",
                                    "LevelSelectionCanvas/LoadingScreen/LoadingBar"})
                if (Shown(bar)) keepClear.emplace_back(bar, Drawn(bar));
            if (rigInView)
                keepClear.emplace_back("the rig",
                                       hr::UiRect{s.w / 3.0f, s.h / 3.0f, s.w / 3.0f, s.h / 3.0f});
            for (const hr::UiRect& ad : ads)
                for (const auto& [what, r] : keepClear)
                    EXPECT_FALSE(Overlap(ad, r))
                        << "the ad at " << Text(ad) << " covers " << what << " at " << Text(r);
        }
        window.Resize(1280, 720);
        game.RunFrames(3);
    }
};

TEST(AdOverlay, ASandboxViewSaysWhatItIsByItsSize) {
    hrtest::TestRuntime t;  // the labels come from its catalogue
    const struct {
        int w, h;
        bool mediated;
        const char* label;
    } rows[] = {
        {300, 250, false, "Sandbox MREC ad 300x250"},  // an MREC on the test banner unit
        {300, 250, true, "Sandbox MREC ad 300x250"},  {320, 50, false, "Sandbox banner ad"},
        {1280, 90, false, "Sandbox banner ad"},  // adaptive
        {320, 50, true, "Sandbox mediated banner"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(hr::desktop::AdOverlay::ViewLabel(r.w, r.h, r.mediated), r.label)
            << r.w << "x" << r.h;
}

TEST_F(ScreensWindowTest, LockedCardsShowTheirPadlockAndTheWheelReachesTheLastCard) {
    ToMainMenu();
    Load("LevelSelection");
    ClickAt("Mode1Btn");
    game.RunSeconds(1.5);
    const std::string cards = "LevelSelectionCanvas/LevelSelectionPannel/Mode1Levels/";
    const Shot shot = Screenshot("levelcards");
    // A new game: level 1 open, level 2 and on locked. The padlock stands over the picture.
    const hr::UiRect lock = Drawn(cards + "Level2/Lock");
    const hr::UiRect thumbnail = Drawn(cards + "Level2/Thumbnail");
    EXPECT_TRUE(Overlap(lock, thumbnail));
    EXPECT_NE(FamilyAt(shot, cards + "Level2/Lock", 0.5f, 0.6f),
              FamilyAt(shot, cards + "Level1/Thumbnail", 0.5f, 0.5f))
        << "the padlock is hidden under the picture";
    EXPECT_FALSE(Shown(cards + "Level1/Lock"));

    // The wheel, turned over the list (here in the gap between two cards), brings the last
    // card wholly into view.
    const hr::UiRect first = Drawn(cards + "Level1");
    const hr::UiRect second = Drawn(cards + "Level2");
    for (int i = 0; i < 30; ++i) {
        window.Wheel((first.x + first.width + second.x) / 2, first.y + first.height / 2, -1);
        game.RunFrames(1);
    }
    game.RunFrames(2);
    Screenshot("levelcards-end");
    const hr::UiRect last = Drawn(cards + "Level12");
    EXPECT_GE(last.x, 0);
    EXPECT_LE(last.x + last.width, static_cast<float>(window.Width()));
    // And back to the first.
    for (int i = 0; i < 30; ++i) {
        window.Wheel(last.x + last.width / 2, last.y + last.height / 2, 1);
        game.RunFrames(1);
    }
    game.RunFrames(2);
    EXPECT_GE(Drawn(cards + "Level1").x, 0);
}

// The garage turns the truck the levels drive: a tractor unit, cab and bare frame, with no
// cargo box (whose white sides would fill the middle of the screen).
TEST_F(ScreensWindowTest, TheGarageShowsTheTractorUnitTheLevelsDrive) {
    ToMainMenu();
    Load("PlayerSelection");
    const Shot shot = Screenshot("garage-tractor");
    int white = 0, red = 0, all = 0;
    for (int y = shot.height() / 3; y < 2 * shot.height() / 3; y += 4)
        for (int x = shot.width() / 3; x < 2 * shot.width() / 3; x += 4, ++all) {
            const hrtest::Rgb c = shot.At(x, y);
            white += std::min({c.r, c.g, c.b}) > 170;
            red += hrtest::Family(c) == "red";
        }
    EXPECT_LT(white, all / 20) << "a white cargo box stands in the middle";
    EXPECT_GT(red, all / 50) << "the red cab of the first truck";
}

TEST_F(ScreensWindowTest, NoAdCoversAButtonTheLoadingBarOrTheRig) {
    ToMainMenu();
    ExpectClearOfAds("mainmenu", 2);  // the placement's top banner, the extra banner below

    // The loading screen's MREC.
    ClickAt("PlayBtn");
    game.RunSeconds(0.5);
    ASSERT_TRUE(Shown("MainMenuCanvas/LoadingScreen"));
    ExpectClearOfAds("mainmenu-loading", 3);  // and the MREC
    ASSERT_TRUE(game.RunUntil(
        [] { return hr::SandboxAdScreen::Get().Covering() == hr::SandboxAdKind::Interstitial; },
        20));
    hr::SandboxAdScreen::Get().Close();
    ASSERT_TRUE(
        game.RunUntil([this] { return game.rt().ActiveScene().name() == "PlayerSelection"; }, 20));
    game.RunSeconds(1);
    ExpectClearOfAds("garage", 2);
    ClickAt("NextTruckBtn");  // a truck to buy or to try
    ASSERT_TRUE(Shown("PlayerSelectionCanvas/BuyBtn"));
    ASSERT_TRUE(Shown("PlayerSelectionCanvas/TryTruckBtn"));
    ExpectClearOfAds("garage-locked", 2);

    Load("LevelSelection");
    ExpectClearOfAds("modes", 2);
    ClickAt("Mode1Btn");
    game.RunSeconds(1.5);
    ExpectClearOfAds("levels", 2);

    GameDataManager::Instance().gameData.currentLevel = 0;
    Load("Gameplay");
    ASSERT_NE(GameplayController::Instance.Get(), nullptr);
    GameplayController::Instance->HideObjective();
    game.RunSeconds(0.5);
    ClickAt("PauseBtn");
    game.RunSeconds(2);
    hr::SandboxAdScreen::Get().Close();
    game.RunFrames(2);
    ExpectClearOfAds("pause", 2, true);  // the menus' top banner stays
    ClickAt("ResumeBtn");
    GameplayController::Instance->LevelComplete(0);
    game.RunSeconds(0.5);
    ASSERT_TRUE(Shown("GameplayCanvas/LevelCompleteScreen"));
    ExpectClearOfAds("complete", 2, true);
}

}  // namespace
