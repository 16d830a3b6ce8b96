// The on-screen signs of the meaningful sounds: each cue's caption stands for a while and goes;
// the countdown warns once, from its last seconds on; and in a level of the game the coupling
// and the gate show theirs as they happen, with the sound off.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/Game.h"
#include "data/GameDataManager.h"
#include "gameplay/Autopilot.h"
#include "gameplay/GameplayController.h"
#include "gameplay/SoundSigns.h"
#include "platform/audio/Audio.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "platform/ui/Widgets.h"
#include "support/TestRuntime.h"

namespace {

// The fixture wires a SoundSigns to a bare HUD that holds just the objects it drives. The tests
// call its static Signal and Countdown, as game code would, and read the outcome from the widgets,
// so no sound, level or timer is needed.
class SoundSignsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        t.Boot();
        hr::GameObject& hud = t.rt().CreateObject("HUD");
        hr::GameObject& warning = hud.CreateChild("TimerWarning");
        timerText = &hud.CreateChild("LevelTimer").AddComponent<hr::Text>();
        caption = &hud.CreateChild("SoundCaption").AddComponent<hr::Text>();
        SoundSigns& s = hud.AddComponent<SoundSigns>();
        s.caption = caption;
        s.timerWarning = &warning;
        s.timerText = timerText;
        s.trailerCoupled = "signs.trailerCoupled";
        s.gateOpening = "signs.gateOpening";
        s.gateClosing = "signs.gateClosing";
        s.timeRunningOut = "signs.timeRunningOut";
        signs = &s;
        // Nothing above hides the caption or the warning, yet both tests first expect them hidden.
        // Hiding them is the component's own work, and it has to be done by the end of this frame.
        t.RunFrames(1);
    }
    // Looks at the whole parent chain, so a caption under a hidden parent counts as not shown
    // either.
    bool CaptionShown() const { return caption->gameObject().activeInHierarchy(); }

    hrtest::TestRuntime t;
    SoundSigns* signs = nullptr;
    hr::Text* caption = nullptr;
    hr::Text* timerText = nullptr;
};

TEST_F(SoundSignsTest, EachCueShowsItsCaptionForAWhile) {
    const struct {
        SoundSigns::Cue cue;
        const char* text;
    } cases[] = {
        {SoundSigns::Cue::TrailerCoupled, "Trailer coupled"},
        {SoundSigns::Cue::GateOpening, "Gate opening"},
        {SoundSigns::Cue::GateClosing, "Gate closing"},
        {SoundSigns::Cue::TimeRunningOut, "Hurry, time is running out!"},
    };
    EXPECT_FALSE(CaptionShown());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SoundSigns::Signal(c.cue);
        EXPECT_TRUE(CaptionShown());
        EXPECT_EQ(caption->text, c.text);
        // The two waits bracket the end of the caption: it must still stand half a second before
        // captionSeconds and be gone half a second after. Checking exactly at the limit would hang
        // on frame rounding.
        t.RunSeconds(signs->captionSeconds - 0.5);
        EXPECT_TRUE(CaptionShown());
        t.RunSeconds(1);
        EXPECT_FALSE(CaptionShown());
    }
    // A second caption in the first one's time stands its own full time.
    SoundSigns::Signal(SoundSigns::Cue::GateOpening);
    t.RunSeconds(signs->captionSeconds - 0.5);
    // The second cue comes half a second before the first caption would end. One second later the
    // first one's time is over by half a second, so a caption still showing proves that the new
    // cue restarted the time instead of inheriting the rest.
    SoundSigns::Signal(SoundSigns::Cue::GateClosing);
    t.RunSeconds(1);
    EXPECT_TRUE(CaptionShown());
    EXPECT_EQ(caption->text, "Gate closing");
}

TEST_F(SoundSignsTest, TheCountdownWarnsOnceFromItsLastSeconds) {
    hr::GameObject& warning = *signs->timerWarning;
    EXPECT_FALSE(warning.activeSelf());
    // Half a second above the limit nothing may change, while the call below with exactly
    // lastSeconds must already warn: the limit itself belongs to the warning.
    SoundSigns::Countdown(signs->lastSeconds + 0.5f);
    EXPECT_FALSE(warning.activeSelf());
    EXPECT_FALSE(CaptionShown());
    EXPECT_EQ(timerText->color, hr::Color::White());
    SoundSigns::Countdown(signs->lastSeconds);
    EXPECT_TRUE(warning.activeSelf());
    EXPECT_TRUE(CaptionShown());
    EXPECT_EQ(caption->text, "Hurry, time is running out!");
    EXPECT_NE(timerText->color, hr::Color::White());
    // Waits until the first caption has gone. Without this, a caption seen after the next
    // Countdown could be the old one, and the check for a single showing would mean nothing.
    t.RunSeconds(signs->captionSeconds + 0.5);
    SoundSigns::Countdown(3);
    EXPECT_FALSE(CaptionShown()) << "the caption comes once";
    EXPECT_TRUE(warning.activeSelf());
}

TEST(SoundSignsInALevel, CouplingAndTheGateShowTheirSignsWithTheSoundOff) {
    hrtest::TestRuntime t;
    t.Boot();
    InstallGame(t.rt());
    GameData& d = GameDataManager::Instance().gameData;
    d.currentMode = 0;
    d.currentLevel = 2;  // couple, then through a gate
    t.rt().LoadScene("Gameplay");
    t.RunFrames(3);
    hr::AudioListener::SetVolume(0);
    ASSERT_NE(GameplayController::Instance.Get(), nullptr);
    ASSERT_TRUE(Autopilot::Engage());
    const hr::GameObject* caption = t.rt().FindObject("SoundCaption");
    ASSERT_NE(caption, nullptr);
    std::set<std::string> seen;
    // The condition doubles as a sampler: captions come and go during the drive, so each one seen
    // is kept in the set for the checks afterwards. The result of RunUntil is not tested here; a
    // run that times out is still Playing and fails the last check.
    t.RunUntil(
        [&] {
            // Nobody is there to dismiss an interstitial, so the loop closes it itself. Other
            // kinds of ad are left alone.
            if (hr::SandboxAdScreen::Get().Covering() == hr::SandboxAdKind::Interstitial)
                hr::SandboxAdScreen::Get().Close();
            if (caption->activeInHierarchy()) seen.insert(caption->GetComponent<hr::Text>()->text);
            // Any state but Playing ends the run, a lost level included, which is why Won is
            // checked separately below.
            return GameplayController::Instance->currentGameState != GameState::Playing;
        },
        240);
    EXPECT_TRUE(seen.count("Trailer coupled"));
    EXPECT_TRUE(seen.count("Gate opening"));
    EXPECT_TRUE(seen.count("Gate closing"));
    EXPECT_EQ(GameplayController::Instance->currentGameState, GameState::Won);
}

}  // namespace
