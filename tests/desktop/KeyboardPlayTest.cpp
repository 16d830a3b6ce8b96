// A person at the keyboard wins levels through the window's own key handling: key events go into
// the window's event queue, each key held for a tenth of a second or more and let go again, as
// fingers on arrow keys do. What to press comes from the autopilot, which here only advises (it
// works out the controls it would give and leaves the record to the keys).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/GameDataManager.h"
#include "desktop/WindowFixture.h"
#include "gameplay/Autopilot.h"
#include "gameplay/GameplayController.h"
#include "platform/vehicle/VehicleControls.h"

namespace {

struct KeyLevel {
    int mode, level;  // 0-based
    double mostSeconds;
};

class KeyboardPlayer : public hrtest::WindowFixture,
                       public ::testing::WithParamInterface<KeyLevel> {
  protected:
    // Holds or lets go of `key` (SDL's name) when that changes.
    void Hold(const char* key, bool& held, bool wanted) {
        if (held == wanted) return;
        window.Key(key, wanted);
        held = wanted;
        presses += wanted ? 1 : 0;
    }

    int presses = 0;
};

TEST_P(KeyboardPlayer, WinsTheLevelWithTheArrowKeys) {
    const KeyLevel k = GetParam();
    OpenWindow();
    EnterLevel(k.mode, k.level);
    GameplayController& c = *GameplayController::Instance;
    ASSERT_EQ(c.currentGameState(), GameState::Playing);
    const Autopilot* adviser = Autopilot::Advise();
    ASSERT_NE(adviser, nullptr);

    bool up = false, down = false, left = false, right = false;
    // The pedals are on or off: held for the share of the time the adviser's pedal asks for.
    float throttleDue = 0, brakeDue = 0;
    constexpr int kFramesPerDecision = 6;  // a tenth of a second
    const double end = game.rt().clock().realTime + k.mostSeconds;
    while (c.currentGameState() == GameState::Playing && game.rt().clock().realTime < end) {
        const hr::VehicleControls& wish = adviser->wish();
        throttleDue += wish.throttle;
        brakeDue += wish.brake;
        const bool throttle = throttleDue >= 0.5f, brake = brakeDue >= 0.5f;
        throttleDue -= throttle ? 1.0f : 0.0f;
        brakeDue -= brake ? 1.0f : 0.0f;
        Hold("Up", up, throttle);
        Hold("Down", down, brake);
        // Steering: towards the adviser's wheel from where the keys have it now, letting go of
        // the other way's key first.
        const float steer = hr::VehicleInput::Get().player.steer;
        if (steer < wish.steer - 0.15f) {
            if (left)
                Hold("Left", left, false);
            else
                Hold("Right", right, true);
        } else if (steer > wish.steer + 0.15f) {
            if (right)
                Hold("Right", right, false);
            else
                Hold("Left", left, true);
        }
        game.RunFrames(kFramesPerDecision);
    }
    Hold("Up", up, false);
    Hold("Down", down, false);
    Hold("Left", left, false);
    Hold("Right", right, false);
    EXPECT_EQ(c.currentGameState(), GameState::Won)
        << "mode " << k.mode + 1 << " level " << k.level + 1 << " after " << c.DrivenSeconds()
        << " s";
    std::printf("[ keys     ] mode %d level %d won in %.1f s (par %.1f s), %d stars, %d presses\n",
                k.mode + 1, k.level + 1, static_cast<double>(c.DrivenSeconds()),
                static_cast<double>(c.CurrentLevel()->parSeconds), c.stars(), presses);
    // Played by pressing and letting go, not by one key held down.
    EXPECT_GT(presses, 20);
}

INSTANTIATE_TEST_SUITE_P(Keyboard, KeyboardPlayer,
                         ::testing::Values(KeyLevel{0, 0, 60}, KeyLevel{0, 2, 80},
                                           KeyLevel{0, 3, 80}, KeyLevel{1, 5, 150}),
                         [](const ::testing::TestParamInfo<KeyLevel>& info) {
                             return "Mode" + std::to_string(info.param.mode + 1) + "Level" +
                                    std::to_string(info.param.level + 1);
                         });

}  // namespace
