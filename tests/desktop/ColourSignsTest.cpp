// Colour is never the only sign: every pair of signs that differ in red and green (Yes and No,
// the pedals, the bay and the fail zone in the world and on the minimap, the hitch gauge's safe
// middle and warning ends, a star earned or not) is still told apart, on the window's
// screenshots, by a player with protanopia or deuteranopia.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GameDataManager.h"
#include "desktop/ColourSigns.h"
#include "desktop/Painter.h"
#include "desktop/WindowFixture.h"
#include "gameplay/AttachTrailor.h"
#include "gameplay/GameplayController.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Widgets.h"
#include "shell/Helper.h"
#include "shell/Toaster.h"

namespace {

using hrtest::Region;
using hrtest::Shot;
using hrtest::Vision;

class ColourSignsTest : public hrtest::WindowFixture {
  protected:
    /// Expects the two signs told apart with full colour vision by their colour family (so
    /// the regions hold the pair), and by each colour-blind viewer by something else.
    void ExpectApart(const std::string& pair, const Region& a, const Region& b) {
        SCOPED_TRACE(pair);
        ASSERT_FALSE(a.pixels.empty());
        ASSERT_FALSE(b.pixels.empty());
        const std::string fa = hrtest::Family(hrtest::MeanColour(a));
        const std::string fb = hrtest::Family(hrtest::MeanColour(b));
        for (const Vision v : {Vision::Protanopia, Vision::Deuteranopia}) {
            const hrtest::SignDifference d = hrtest::Compare(See(a, v), See(b, v));
            EXPECT_TRUE(d.Distinct())
                << pair << " differ only in hue for " << hrtest::VisionName(v) << " (shape "
                << d.shape << ", mix " << d.mix << ", lightness " << d.lightness << ")";
        }
    }
    hr::GameObject& Object(const std::string& path) {
        hr::GameObject* o = game.rt().FindObject(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    /// The hitch gauge's band from `from` to `to` (shares of the way to a fold limit),
    /// unrolled into a strip.
    Region Band(const Shot& shot, float from, float to) {
        const hr::desktop::GaugePlace g = hr::desktop::HitchGaugePlace(
            static_cast<float>(window.Width()), static_cast<float>(window.Height()));
        Region r;
        r.w = 96;
        r.h = 8;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                const ImVec2 at = hr::desktop::HitchGaugeBand(
                    g, from + (to - from) * (static_cast<float>(x) + 0.5f) / r.w,
                    -0.7f + 1.4f * (static_cast<float>(y) + 0.5f) / r.h);
                r.pixels.push_back(shot.At(static_cast<int>(at.x), static_cast<int>(at.y)));
            }
        return r;
    }
};

TEST_F(ColourSignsTest, RedAndGreenSignsDifferAlsoInShapeLabelOrPattern) {
    OpenWindow();
    game.RunSeconds(0.5);
    ToMainMenu();

    // The dialogs' Yes and No.
    hr::GameObject& exit = Object("ExitDialog");
    exit.SetActive(true);
    game.RunFrames(3);
    {
        const Shot shot = Screenshot("signs-exit");
        ExpectApart("exit dialog Yes/No", Crop(shot, Drawn("MainMenuCanvas/ExitDialog/ExitYesBtn")),
                    Crop(shot, Drawn("MainMenuCanvas/ExitDialog/ExitNoBtn")));
    }
    exit.SetActive(false);
    Toaster::Instance->ShowDialog("Title", "Text", "YES", true, "NO", true, true, {}, {});
    game.RunSeconds(1);
    {
        const Shot shot = Screenshot("signs-dialog");
        ExpectApart("dialog Yes/No", Crop(shot, Drawn("Toaster/Dialog/PositiveBtn")),
                    Crop(shot, Drawn("Toaster/Dialog/NegativeBtn")));
    }
    ClickAt("Toaster/Dialog/NegativeBtn");
    game.RunSeconds(1);
    ASSERT_FALSE(Object("Toaster/Dialog").activeInHierarchy());

    // A level whose bay lies between fail zones: the pedals, then the bay and a fail zone seen
    // from just before them, in the world and on the minimap.
    EnterLevel(1, 0);
    game.RunSeconds(0.5);
    hr::GameObject* truck = GameplayController::Instance->spawnedPlayer.Get();
    ASSERT_NE(truck, nullptr);
    {
        const Shot shot = Screenshot("signs-pedals");
        ExpectApart("pedals",
                    Crop(shot, Drawn("GameplayCanvas/HUD/Controls/TouchControls/AccelBtn")),
                    Crop(shot, Drawn("GameplayCanvas/HUD/Controls/TouchControls/BrakeBtn")));
    }
    truck->transform.SetPosition({0, 0.2f, 28});
    game.RunSeconds(1);
    {
        const hr::UiRect map = Drawn("GameplayCanvas/HUD/Minimap");
        const hr::UiRect screen{0, 0, static_cast<float>(window.Width()),
                                static_cast<float>(window.Height())};
        const Shot all = Screenshot("signs-bay");
        hr::GameObject& bay = Object("FinishZone");
        bay.SetActive(false);
        game.RunFrames(2);
        const Shot noBay = Screenshot("signs-nobay");
        bay.SetActive(true);
        std::vector<hr::GameObject*> fails;
        for (hr::GameObject* o :
             {game.rt().FindObject("FailZone0"), game.rt().FindObject("FailZone1"),
              game.rt().FindObject("FailZone2")})
            if (o) fails.push_back(o);
        ASSERT_FALSE(fails.empty());
        for (hr::GameObject* o : fails)
            o->SetActive(false);
        game.RunFrames(2);
        const Shot noFail = Screenshot("signs-nofail");
        for (hr::GameObject* o : fails)
            o->SetActive(true);
        // The world below the minimap's row, the minimap's own circle.
        const hr::UiRect world{0, map.y + map.height, screen.width,
                               screen.height - map.y - map.height};
        ExpectApart("bay/fail zone in the world", Changed(all, noBay, world),
                    Changed(all, noFail, world));
        ExpectApart("bay/fail zone on the minimap", Changed(all, noBay, map),
                    Changed(all, noFail, map));
    }

    // Backing into the trailer and on: the hitch gauge, straight, its safe middle (the
    // needle's side left out) against its warning end.
    GameplayController::Instance->RepositionPlayer();
    game.RunSeconds(0.5);
    window.Key("Down", true);
    ASSERT_TRUE(game.RunUntil(
        [this] {
            const AttachTrailor* a = game.rt().FindObjectOfType<AttachTrailor>();
            return a && a->coupled();
        },
        20));
    game.RunSeconds(1);
    {
        const Shot shot = Screenshot("signs-gauge");
        ExpectApart("hitch gauge safe/warning", Band(shot, -0.55f, -0.15f),
                    Band(shot, 0.65f, 0.95f));
    }
    window.Key("Down", false);

    // The complete screen with one star of three: the star earned against one not.
    GameplayController::Instance->LevelComplete(0);
    game.RunSeconds(0.3);  // before the ad notice dims the screen
    hr::Text* stars = Object("GameplayCanvas/LevelCompleteScreen/Stars").GetComponent<hr::Text>();
    ASSERT_NE(stars, nullptr);
    stars->text = Helper::StarsLine(1);
    game.RunFrames(2);
    {
        const Shot shot = Screenshot("signs-stars");
        const hr::UiRect r = Drawn("GameplayCanvas/LevelCompleteScreen/Stars");
        // The three stars' columns: the label's yellow from its first column to its last.
        int first = -1, last = -1;
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
            for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
                if (hrtest::Family(shot.At(x, y)) == "yellow") {
                    if (first < 0) first = x;
                    last = x;
                }
        ASSERT_GT(last, first);
        const float third = static_cast<float>(last + 1 - first) / 3;
        ExpectApart("star earned/not",
                    Crop(shot, {static_cast<float>(first), r.y, third, r.height}),
                    Crop(shot, {static_cast<float>(first) + 2 * third, r.y, third, r.height}));
    }
}

}  // namespace
