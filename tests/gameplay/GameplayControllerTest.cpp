#include "gameplay/GameplayController.h"

#include <gtest/gtest.h>

#include <climits>

#include "ads/mediation/MediationManager.h"
#include "data/GameManager.h"
#include "gameplay/ControllerFixture.h"
#include "platform/device/Device.h"
#include "platform/locale/Catalogue.h"
#include "platform/render/RenderSettings.h"
#include "platform/vehicle/VehicleControls.h"
#include "support/JsonLines.h"

namespace {

using hrtest::FixtureLevel;
using hrtest::FixturePose;

class Controller : public hrtest::ControllerFixture {
  protected:
    std::string Timer() { return TextOf("LevelTimer"); }
    // The text of fail reason `i`: the setting names its catalogue entry.
    std::string FailReasonText(int i) {
        return hr::Tr(
            t->rt().settings().At("GameplayController.levelFailReasons")[i].get<std::string>());
    }
};

// Milliseconds are rounded, then whole seconds are cut off: 89.983 s is 89983 ms and shows 01:29,
// while 59.9996 s becomes 60000 ms and shows 01:00. Hours are dropped, so 3605 s shows 00:05, and
// a slightly negative span shows no minus sign.
TEST(FormatTime, MinutesAndSecondsOfTheRoundedSpan) {
    const struct {
        float seconds;
        const char* shown;
    } rows[] = {
        {90, "01:30"},   {89.983f, "01:29"},
        {247, "04:07"},  {59.9996f, "01:00"},  // rounded to whole milliseconds first
        {0.4f, "00:00"}, {-0.01f, "00:00"},    // the last frame overshoots
        {3605, "00:05"},                       // minutes component 0..59
    };
    for (const auto& r : rows)
        EXPECT_EQ(GameplayController::FormatTime(r.seconds), r.shown) << r.seconds;
}

TEST_F(Controller, TimedLevelCountsDownFreezesOnPauseAndFailsWithReasonZero) {
    OpenLevels({{.timed = true, .minutes = 1.5f}});
    // The first frame's delta is taken off before the first display.
    EXPECT_EQ(Timer(), "01:29");
    EXPECT_TRUE(Active("GameplayCanvas/HUD/TimerPanel"));

    t->Click("PauseBtn");
    EXPECT_TRUE(Active("PauseScreen"));
    const std::string frozen = Timer();
    Play(5);
    EXPECT_EQ(Timer(), frozen);
    t->Click("ResumeBtn");
    EXPECT_FALSE(Active("GameplayCanvas/PauseScreen"));
    EXPECT_EQ(controller->currentGameState, GameState::Playing);
    // The display changes once a second, so two seconds of play must alter the text.
    Play(2);
    EXPECT_NE(Timer(), frozen);

    RunToOutcome();
    EXPECT_EQ(controller->currentGameState, GameState::Failed);
    EXPECT_EQ(Timer(), "00:00");
    t->RunFrames(2);  // no delay: the failed screen is up at once
    EXPECT_TRUE(Active("LevelFailedScreen"));
    EXPECT_EQ(TextOf("GameplayCanvas/LevelFailedScreen/LevelFailReason"), FailReasonText(0));
    // The game is stopped while the failed screen is up, so whatever leaves this screen has to set
    // the time scale back.
    EXPECT_EQ(hr::Time::TimeScale(), 0);
}

// The pause screen covers the level: nothing below it takes a press (a second Pause would
// bring a second notice and interstitial; OK would set the level running behind it).
TEST_F(Controller, ThePauseScreenTakesEveryPressOfTheLevelUntilResume) {
    const struct {
        double pauseAt;  // seconds into the level
        const char* below;
    } rows[] = {
        {1, "GameplayCanvas/ObjectiveScreen/Skip_Btn"},  // while the objective types
        {5.5, "GameplayCanvas/ObjectiveScreen/OK_Btn"},
        {1, "GameplayCanvas/HUD/PauseBtn"},
        {1, "GameplayCanvas/HUD/ResetTruckBtn"},
        {1, "GameplayCanvas/HUD/Controls/TouchControls/AccelBtn"},
    };
    for (const auto& r : rows) {
        OpenLevels({{.timed = true, .minutes = 1}});
        Play(r.pauseAt);
        t->Click("PauseBtn");
        hr::Button& below = *Object(r.below).GetComponent<hr::Button>();
        EXPECT_FALSE(below.Press()) << r.below;
        const std::string frozen = Timer();
        Play(2);
        EXPECT_EQ(hr::Time::TimeScale(), 0) << r.below;
        EXPECT_EQ(Timer(), frozen) << r.below;
        EXPECT_TRUE(Active("PauseScreen")) << r.below;
        t->Click("ResumeBtn");
        EXPECT_TRUE(below.Press()) << r.below << " after Resume";
    }
}

// The back key acts on the topmost screen: the level pauses, the pause screen resumes, an
// outcome screen goes to the main menu as its Menu does.
TEST_F(Controller, TheBackKeyPausesResumesAndLeavesAnOutcomeScreen) {
    const struct {
        const char* where;
        std::function<void(GameplayController&)> before;
        const char* shownAfter;  // the screen up after the key (under the loading screen), or null
        float timeScale;         // the loading screen runs at 1
        bool toMenu;
    } rows[] = {
        {"level", nullptr, "GameplayCanvas/PauseScreen", 0, false},
        {"pause", [](GameplayController& g) { g.PauseGame(); }, nullptr, 1, false},
        {"complete", [](GameplayController& g) { g.LevelComplete(0); },
         "GameplayCanvas/LevelCompleteScreen", 1, true},
        {"failed", [](GameplayController& g) { g.LevelFailed(0, 1); },
         "GameplayCanvas/LevelFailedScreen", 1, true},
    };
    auto back = [this] {
        hr::Device::Get().PressBackKey();
        t->RunFrames(1);
        t->RunFrames(1);  // let go
    };
    for (const auto& r : rows) {
        OpenLevels({{.timed = true, .minutes = 1}});
        if (r.before) r.before(*controller);
        Play(6);  // the pause's notice and interstitial, the outcome screen's delay
        const size_t mark = t->log().Written();
        back();
        for (const char* screen :
             {"GameplayCanvas/PauseScreen", "GameplayCanvas/LevelCompleteScreen",
              "GameplayCanvas/LevelFailedScreen"})
            EXPECT_EQ(Active(screen), r.shownAfter && std::string(screen) == r.shownAfter)
                << r.where << ": " << screen;
        EXPECT_EQ(hr::Time::TimeScale(), r.timeScale) << r.where;
        EXPECT_EQ(t->log().ContainsSince("Loading scene 'MainMenu'", mark), r.toMenu) << r.where;
    }
}

// Under the pause's ad-loading notice the key is refused as the Resume button is.
TEST_F(Controller, TheBackKeyWaitsForTheNoticeOverThePauseScreen) {
    OpenLevels(Levels(1));
    t->Click("PauseBtn");
    hr::Device::Get().PressBackKey();
    t->RunFrames(2);
    EXPECT_TRUE(Active("GameplayCanvas/PauseScreen"));
    Play(2);
    hr::Device::Get().PressBackKey();
    t->RunFrames(2);
    EXPECT_FALSE(Active("GameplayCanvas/PauseScreen"));
    EXPECT_EQ(hr::Time::TimeScale(), 1);
}

// Back from the background a running level waits on the pause screen (under the app-open ad
// of the return); back from the game's own full-screen ad it runs on.
TEST_F(Controller, BackFromTheBackgroundTheLevelWaitsOnThePauseScreen) {
    const struct {
        const char* away;
        bool ownAd;  // the skip's rewarded video, not the background
        bool paused;
    } rows[] = {{"background", false, true}, {"own video", true, false}};
    for (const auto& r : rows) {
        OpenLevels({{.timed = true, .minutes = 1}});
        WaitForVideos();
        Reload();
        // As after the start's own app-open ad: the next return is the player's.
        TovrinStudio::MediationManager::Instance().canShowAppOpenAd = true;
        if (r.ownAd) {
            t->Click("Skip_Btn");
            EndVideo(true);
        } else {
            t->rt().SetApplicationPaused(true);
            t->RunFrames(2);
            t->rt().SetApplicationPaused(false);
            t->RunFrames(2);
        }
        EXPECT_EQ(Active("GameplayCanvas/PauseScreen"), r.paused) << r.away;
        EXPECT_EQ(hr::Time::TimeScale(), r.paused ? 0 : 1) << r.away;
        EXPECT_EQ(hr::SandboxAdScreen::Get().Covering() == hr::SandboxAdKind::AppOpen, r.paused)
            << r.away << ": the return's app-open ad";
        hr::SandboxAdScreen::Get().Close();
        const std::string before = Timer();
        t->RunSeconds(3);
        EXPECT_EQ(Timer() == before, r.paused) << r.away;
    }
}

TEST_F(Controller, TheWindowLosingFocusPausesTheLevelWithoutAnAd) {
    OpenLevels({{.timed = true, .minutes = 1.5f}});
    t->RunSeconds(1);
    t->rt().SetApplicationFocused(false);
    t->RunFrames(2);
    EXPECT_TRUE(Active("PauseScreen"));
    EXPECT_EQ(hr::Time::TimeScale(), 0);
    const std::string frozen = Timer();
    t->RunSeconds(5);
    EXPECT_EQ(Timer(), frozen);
    EXPECT_NE(hr::SandboxAdScreen::Get().Covering(), hr::SandboxAdKind::Interstitial);
    // Coming back, the level still waits for the player's Resume.
    t->rt().SetApplicationFocused(true);
    t->RunSeconds(1);
    EXPECT_EQ(Timer(), frozen);
    t->Click("ResumeBtn");
    t->RunSeconds(2);
    EXPECT_NE(Timer(), frozen);

    // On an outcome screen there is nothing to pause.
    RunToOutcome();
    t->RunFrames(2);
    t->rt().SetApplicationFocused(false);
    t->RunFrames(2);
    EXPECT_FALSE(Active("GameplayCanvas/PauseScreen"));
    EXPECT_TRUE(Active("LevelFailedScreen"));
}

TEST_F(Controller, UntimedLevelHidesTheTimerAndNeverFailsByTime) {
    OpenLevels(Levels(1));
    EXPECT_FALSE(Active("GameplayCanvas/HUD/TimerPanel"));
    t->RunSeconds(120);
    EXPECT_EQ(controller->currentGameState, GameState::Playing);
}

TEST_F(Controller, ObjectiveOffersOkOnlyAfterTheTyping) {
    OpenLevels(Levels(1));
    EXPECT_TRUE(Active("ObjectiveScreen"));
    EXPECT_FALSE(Active("GameplayCanvas/ObjectiveScreen/OK_Btn"));
    EXPECT_TRUE(Active("Skip_Btn"));
    // The two waits bracket the typing: it is unfinished after 2.5 s and complete after 5.1 s.
    t->RunSeconds(2.5);
    // Half typed, and the tags stay whole.
    const std::string half = TextOf("ObjectiveText");
    EXPECT_LT(half.size(), std::string("Haul the <b>crate</b>").size());
    // Holds when one opening tag is present and also when none has been typed yet, as both
    // searches then return npos. A second or a repeated tag would break it.
    EXPECT_EQ(half.find("<b"), half.rfind("<b"));
    t->RunSeconds(2.6);
    EXPECT_EQ(TextOf("ObjectiveText"), "Haul the <b>crate</b>");
    EXPECT_TRUE(Active("OK_Btn"));
    EXPECT_FALSE(Active("GameplayCanvas/ObjectiveScreen/Skip_Btn"));
    t->Click("OK_Btn");
    EXPECT_FALSE(Active("GameplayCanvas/ObjectiveScreen"));
}

TEST_F(Controller, SkipNeedsACompletedVideo) {
    OpenLevels(Levels(1), {}, NoVideos());
    t->Click("Skip_Btn");
    EXPECT_TRUE(Active("ObjectiveScreen"));
    EXPECT_EQ(TextOf("Toaster/Toast/ToastText"), "Video is not available right now. Try again!");

    OpenLevels(Levels(1));
    WaitForVideos();
    // Waiting for the videos may outlast the typing, after which Skip is hidden. Reloading brings
    // the objective screen back with Skip on it.
    Reload();
    t->Click("Skip_Btn");
    EndVideo(false);  // closed before the reward: the objective stays
    EXPECT_TRUE(Active("ObjectiveScreen"));
    WaitForVideos();
    Reload();
    t->Click("Skip_Btn");
    EndVideo(true);
    EXPECT_FALSE(Active("GameplayCanvas/ObjectiveScreen"));
}

TEST_F(Controller, ResetTruckPutsItBackAtTheSpawnPose) {
    OpenLevels({{.spawn = {4, 0, -7}, .heading = 90}});
    hr::GameObject* truck = Truck();
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->tag(), "Player");
    // Both the position and the heading are changed, so a reset that restores only one of them
    // fails.
    truck->transform.SetPositionAndRotation({50, 2, 50}, GameplayWorld::FromHeading(-30));
    t->Click("ResetTruckBtn");
    hr::Vec3 p;
    hr::Quat q;
    GameplayWorld::WorldPose(*truck, p, q);
    EXPECT_NEAR(p.x, 4, 1e-4);
    EXPECT_NEAR(p.z, -7, 1e-4);
    EXPECT_NEAR(GameplayWorld::Heading(q), 90, 1e-3);
}

TEST_F(Controller, OnlyTheChosenLevelStays) {
    // currentLevel counts from 0 and the object names count from 1, so index 1 keeps Level2.
    OpenLevels(Levels(3), [](GameData& d) { d.currentLevel = 1; });
    EXPECT_EQ(t->rt().FindObject("Level1"), nullptr);
    EXPECT_TRUE(Active("Level2"));
    EXPECT_EQ(t->rt().FindObject("Level3"), nullptr);
    EXPECT_EQ(t->rt().FindObject("Level101"), nullptr);  // the other mode's
}

TEST_F(Controller, TheModeChoosesItsEnvironmentFogAndMapHeights) {
    const struct {
        int mode;
        const char* shown;
        const char* hidden;
        hr::Color fog;
        float mapMax, mapMin;
    } rows[] = {
        {0, "City", "Offroad", {0.1f, 0.2f, 0.3f, 1}, 60, 7},
        {1, "Offroad", "City", {0.6f, 0.5f, 0.4f, 1}, 90, 12},
        // A saved index outside the modes plays the last one, as the save counts it there.
        {5, "Offroad", "City", {0.6f, 0.5f, 0.4f, 1}, 90, 12},
        {-1, "Offroad", "City", {0.6f, 0.5f, 0.4f, 1}, 90, 12},
    };
    for (const auto& r : rows) {
        OpenLevels(Levels(2), [&](GameData& d) { d.currentMode = r.mode; });
        EXPECT_TRUE(Active(r.shown));
        EXPECT_FALSE(Object(r.hidden).activeSelf());
        EXPECT_TRUE(hr::RenderSettings::fog());
        EXPECT_EQ(hr::RenderSettings::fogColor(), r.fog);
        hr::Minimap* map = Object("MinimapCamera").GetComponent<hr::Minimap>();
        EXPECT_EQ(map->maximumHeight, r.mapMax);
        EXPECT_EQ(map->minimumHeight, r.mapMin);
        EXPECT_EQ(map->target.Get(), Truck());
    }
}

TEST_F(Controller, TheSavedSteeringKindPicksTheControls) {
    const struct {
        int saved;
        // 7 matches none of the three steering kinds and falls back to the touch controls.
        const char* shown;
    } rows[] = {
        {0, "TouchControls"}, {1, "TiltControls"}, {2, "SteerControls"}, {7, "TouchControls"}};
    for (const auto& r : rows) {
        OpenLevels(Levels(1), [&](GameData& d) {
            d.gameSettings.steeringControls =
                static_cast<GameSettings::SteeringControlsType>(r.saved);
            d.gameSettings.masterVolume = 0.25f;
        });
        // All three panels are checked for each row, so two sets of controls on screen at once
        // would fail as well.
        for (const char* panel : {"TouchControls", "TiltControls", "SteerControls"})
            EXPECT_EQ(Active("GameplayCanvas/HUD/Controls/" + std::string(panel)),
                      std::string(panel) == r.shown)
                << r.saved << " " << panel;
        EXPECT_FLOAT_EQ(hr::AudioListener::volume(), 0.25f);  // the saved volume applies
    }
}

TEST_F(Controller, LevelIndexPastTheListPlaysTheFirstLevelWhole) {
    OpenLevels({{.timed = true, .minutes = 2, .objective = "First", .spawn = {3, 0, 3}},
                {.objective = "Second"}},
               [](GameData& d) { d.currentLevel = 7; });
    EXPECT_GE(t->LogTime("Saved game: level index 7 is outside the 2 levels of mode 1; the "
                         "first level is played"),
              0);
    EXPECT_EQ(SavedFile()["currentLevel"], 0) << "the file says what is played";
    EXPECT_TRUE(Active("Level1"));
    EXPECT_EQ(t->rt().FindObject("Level2"), nullptr);
    ASSERT_NE(Truck(), nullptr);
    EXPECT_NEAR(Truck()->transform.position().x, 3, 1e-4);
    EXPECT_EQ(Timer(), "01:59");
    t->RunSeconds(6);
    EXPECT_EQ(TextOf("ObjectiveText"), "First");
}

TEST_F(Controller, ASecondControllerReplacesTheFirst) {
    OpenLevels(Levels(1));
    hr::GameObject& other = t->rt().CreateObject("SecondController");
    GameplayController& second = other.AddComponent<GameplayController>();
    // The new controller takes over Instance as soon as it is added, while the old component is
    // looked for only after a frame has run. Its object stays.
    EXPECT_EQ(GameplayController::Instance.Get(), &second);
    t->RunFrames(1);
    EXPECT_EQ(Object("GameplayController").GetComponent<GameplayController>(), nullptr);
}

// The progress rule: the mode's counter rises only when the level played is the highest open
// one; the coins are added either way, and both are saved at once.
TEST_F(Controller, CompletionPaysAndOpensTheNextLevel) {
    const struct {
        const char* what;
        int mode, level, unlocked;
        int unlockedAfter;
    } rows[] = {
        {"highest open level of mode 1", 0, 3, 4, 5},
        {"a replay of an earlier level", 0, 1, 5, 5},
        {"mode 2 has its own counter", 1, 0, 1, 2},
        {"a counter past the levels, as saved", 0, 3, INT_MAX, 7},
        {"index and counter at the top of the range", 0, INT_MAX, INT_MAX, 7},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        OpenLevels(Levels(6, {.coins = 40}), [&](GameData& d) {
            d.coins = 100;
            d.currentMode = r.mode;
            d.currentLevel = r.level;
            (r.mode == 0 ? d.unlockedLevelsInMode1 : d.unlockedLevelsInMode2) = r.unlocked;
        });
        GameDataManager::Instance().SaveProgress();
        controller->LevelComplete(2);
        t->RunSeconds(1.9);
        EXPECT_FALSE(Active("GameplayCanvas/LevelCompleteScreen"));
        EXPECT_EQ(hr::Time::TimeScale(), 1);  // the game runs on meanwhile
        t->RunSeconds(0.2);
        EXPECT_TRUE(Active("LevelCompleteScreen"));
        EXPECT_EQ(Data().coins, 140);
        const GameData& d = Data();
        EXPECT_EQ(r.mode == 0 ? d.unlockedLevelsInMode1 : d.unlockedLevelsInMode2, r.unlockedAfter);
        EXPECT_EQ(SavedFile()["coins"], 140);
        EXPECT_EQ(SavedFile()[r.mode == 0 ? "unlockedLevelsInMode1" : "unlockedLevelsInMode2"],
                  r.unlockedAfter);
        EXPECT_TRUE(Object("Truck/Engine").GetComponent<hr::AudioSource>()->mute);
        EXPECT_TRUE(Active("GameplayCanvas/LevelCompleteScreen/Next"));
    }
}

// The time runs from the moment the player can drive: when the objective is closed, or at the
// first pedal with it still up; the long read of the objective does not count.
TEST_F(Controller, TheTimeRunsFromTheFirstMomentThePlayerCanDrive) {
    const struct {
        const char* what;
        bool driveUnderTheObjective;
        const char* shown;
    } rows[] = {
        {"objective read for 9 s, then 6.5 s of driving", false, "Time 00:06  Par 00:20"},
        {"driven from 4 s with the objective still up", true, "Time 00:11  Par 00:20"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        OpenLevels({{.par = 20}});
        t->RunSeconds(r.driveUnderTheObjective ? 4 : 9);
        EXPECT_EQ(controller->DrivenSeconds(), 0);
        if (r.driveUnderTheObjective) {
            hr::VehicleInput::Get().player.throttle = 1;
            t->RunSeconds(5);
        }
        t->Click("OK_Btn");
        t->RunSeconds(6.5);
        controller->LevelComplete(2);
        // The 2 s before the screen are not the player's.
        t->RunSeconds(2.1);
        ASSERT_TRUE(Active("LevelCompleteScreen"));
        EXPECT_EQ(TextOf("GameplayCanvas/LevelCompleteScreen/ParTime"), r.shown);
        hr::VehicleInput::Get().player = {};
    }
}

// Each win earns 1 to 3 stars, shown on the complete screen with what each needed; the save
// keeps the best of each level.
TEST_F(Controller, AWinEarnsStarsAndTheSaveKeepsTheBest) {
    const struct {
        const char* what;
        double seconds;
        int stars, best;
        const char* line;
    } rows[] = {
        {"slower than the par allows", 14, 2, 2, "\xE2\x9C\x97 Time 00:10 or less"},
        {"slower again: the best stays", 20, 2, 2, "\xE2\x9C\x97 Time 00:10 or less"},
        {"within the par", 9.5, 3, 3, "\xE2\x9C\x93 Time 00:10 or less"},
        {"slow after a best of 3", 30, 2, 3, "\xE2\x9C\x97 Time 00:10 or less"},
    };
    std::vector<std::int32_t> kept;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        OpenLevels(Levels(3, {.par = 8}), [&](GameData& d) {
            d.currentLevel = 1;
            d.unlockedLevelsInMode1 = 5;
            d.starsInMode1 = kept;
        });
        controller->HideObjective();
        t->RunSeconds(r.seconds);
        EXPECT_EQ(controller->stars(), 0);
        controller->LevelComplete(0);
        EXPECT_EQ(controller->stars(), r.stars);
        t->RunFrames(2);
        EXPECT_EQ(TextOf("GameplayCanvas/LevelCompleteScreen/Stars"),
                  r.stars == 3 ? "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85"
                               : "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x86");
        const std::string needed = TextOf("GameplayCanvas/LevelCompleteScreen/StarsNeeded");
        EXPECT_NE(needed.find("\xE2\x9C\x93 Delivered"), std::string::npos) << needed;
        EXPECT_NE(needed.find(r.line), std::string::npos) << needed;
        EXPECT_EQ(Data().BestStars(0, 1), r.best);
        EXPECT_EQ(SavedFile()["starsInMode1"], nlohmann::json::array({0, r.best}));
        kept = Data().starsInMode1;
    }
}

TEST_F(Controller, LastLevelHidesNextAndStillRaisesTheCounter) {
    OpenLevels(Levels(3), [](GameData& d) {
        d.currentLevel = 2;
        d.unlockedLevelsInMode1 = 3;
    });
    controller->LevelComplete(2);
    t->RunSeconds(2.2);
    EXPECT_TRUE(Active("LevelCompleteScreen"));
    EXPECT_FALSE(Active("GameplayCanvas/LevelCompleteScreen/Next"));
    EXPECT_EQ(Data().unlockedLevelsInMode1, 4);
    EXPECT_EQ(SavedFile()["unlockedLevelsInMode1"], 4);
}

// "Unlock Next" on the failed screen is there only when the mode has a level left to open and
// the level played is not its last; a video watched anyway opens nothing past the list (and
// so never marks the last level done).
TEST_F(Controller, UnlockNextIsOfferedOnlyWhereALevelCanOpen) {
    const struct {
        const char* what;
        int level, unlocked;
        bool offered;
    } rows[] = {
        {"a level to open", 0, 1, true},
        {"a replayed level, a later one still locked", 0, 2, true},
        {"the mode's last level", 2, 2, false},
        {"every level open", 0, 3, false},
        {"every level done", 0, 4, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        OpenLevels(Levels(3), [&](GameData& d) {
            d.currentLevel = r.level;
            d.unlockedLevelsInMode1 = r.unlocked;
        });
        controller->LevelFailed(0, 1);
        t->RunFrames(2);
        EXPECT_TRUE(Active("LevelFailedScreen"));
        EXPECT_EQ(Active("GameplayCanvas/LevelFailedScreen/UnlockLevelBtn"), r.offered);
    }
    OpenLevels(Levels(3), [](GameData& d) { d.unlockedLevelsInMode1 = 3; });
    WaitForVideos();
    controller->LevelFailed(0, 1);
    Play(4);
    controller->CurrentLevelUnlock();
    EndVideo(true);
    EXPECT_EQ(Data().unlockedLevelsInMode1, 3);
    EXPECT_FALSE(t->log().Contains("unlocked by video"));
}

TEST_F(Controller, UnlockNextOpensOneLevelAndSavesIt) {
    OpenLevels(Levels(3), [](GameData& d) { d.unlockedLevelsInMode1 = 1; });
    WaitForVideos();
    controller->LevelFailed(0, 1);
    Play(4);
    t->Click("GameplayCanvas/LevelFailedScreen/UnlockLevelBtn");
    EndVideo(true);
    EXPECT_EQ(Data().unlockedLevelsInMode1, 2);
    EXPECT_EQ(SavedFile()["unlockedLevelsInMode1"], 2);
    EXPECT_GE(t->LogTime("Gameplay: one more level of mode 1 unlocked by video"), 0);
}

// However often "x2 Coins" is pressed before the video covers the screen, the one video pays
// the one reward.
TEST_F(Controller, DoubleCoinsPressedRepeatedlyInOneFramePaysOnce) {
    for (const int presses : {2, 3}) {
        SCOPED_TRACE(presses);
        OpenLevels(Levels(2, {.coins = 40}), [](GameData& d) { d.coins = 0; });
        WaitForVideos();
        controller->LevelComplete(0);
        Play(6);
        for (int i = 0; i < presses; ++i)
            controller->DoubleCoins();
        EndVideo(true);
        EXPECT_EQ(Data().coins, 80);
        EXPECT_EQ(SavedFile()["coins"], 80);
        EXPECT_EQ(t->log().Count("Rewarded ad is showing already"), presses - 1);
        EXPECT_EQ(hr::SandboxAdScreen::Get().Covering(), hr::SandboxAdKind::None);
    }
}

TEST_F(Controller, DoubleCoinsPaysTheRewardAgainAndCountsOnFromIt) {
    OpenLevels(Levels(2, {.coins = 40}), [](GameData& d) { d.coins = 0; });
    WaitForVideos();
    controller->LevelComplete(0);
    // Counting from 0 to 40 shows 41 values and takes about 4.1 s, so six seconds let it finish.
    Play(6);
    EXPECT_EQ(TextOf("CoinCounter"), "40");
    EXPECT_EQ(Data().coins, 40);
    t->Click("DoubleCoinsBtn");
    EndVideo(true);
    EXPECT_EQ(Data().coins, 80);
    EXPECT_EQ(SavedFile()["coins"], 80);
    // The money is paid and saved at once, but the text still shows 40 because the second count
    // starts there and climbs to 80.
    EXPECT_EQ(TextOf("CoinCounter"), "40");
    EXPECT_GE(t->LogTime("start 40 end80"), 0);
    // The span of 40 is short enough for a step of 1, so every number from 40 to 80 is shown.
    EXPECT_GE(t->LogTime("loopIncrement1"), 0);
    Play(5);
    EXPECT_EQ(TextOf("CoinCounter"), "80");
}

// Next moves the saved level on in both rows; the trial flag decides only which scene is loaded.
// The flag is cleared on the way, so the trial doesn't carry over into the next game.
TEST_F(Controller, NextAdvancesTheSavedLevelAndEndsATrialInTheGarage) {
    const struct {
        bool trial;
        const char* scene;
    } rows[] = {{false, "Gameplay"}, {true, "PlayerSelection"}};
    for (const auto& r : rows) {
        OpenLevels(Levels(3), [&](GameData& d) { d.currentLevel = 0; });
        GameManager::Instance().testTruckUsed = r.trial;
        controller->LevelComplete(0);
        t->RunSeconds(0.5);
        t->Click("GameplayCanvas/LevelCompleteScreen/Next");
        EXPECT_EQ(Data().currentLevel, 1);
        EXPECT_EQ(SavedFile()["currentLevel"], 1);
        EXPECT_FALSE(GameManager::Instance().testTruckUsed);
        EXPECT_GE(t->LogTime(std::string("Loading scene '") + r.scene + "'"), 0) << r.scene;
        // The outcome screen stopped the game. Without this reset the next scene would start with
        // its time standing still.
        EXPECT_EQ(hr::Time::TimeScale(), 1);
    }
}

// The report says how the rig stood in the bay at the win: the trailer, where the level parks
// one, else the truck; what happens in the 2 s before the screen (a reset to the spawn, which
// lies on the bay's centre line) changes nothing.
TEST_F(Controller, TheParkingReportMeasuresWhatTheLevelParksAsItIsWon) {
    const FixturePose bay{{0, 0, 64}, 0};
    const struct {
        const char* what;
        std::optional<FixturePose> trailer;
        bool reset;
        const char* report;
    } rows[] = {
        {"the trailer", FixturePose{{1.5f, 0, 60}, 190}, false,
         "Parked 1.5 m off the bay's centre line, 10\xC2\xB0 off straight"},
        {"the trailer, the truck reset before the screen", FixturePose{{-0.8f, 0, 66}, -4}, true,
         "Parked 0.8 m off the bay's centre line, 4\xC2\xB0 off straight"},
        {"no trailer: the truck", std::nullopt, true,
         "Parked 3.0 m off the bay's centre line, 30\xC2\xB0 off straight"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        OpenLevels({{.finish = bay, .trailer = r.trailer}});
        ASSERT_NE(Truck(), nullptr);
        Truck()->transform.SetPositionAndRotation({3, 0, 50}, GameplayWorld::FromHeading(30));
        controller->LevelComplete(2);
        t->RunSeconds(0.5);
        if (r.reset) t->Click("ResetTruckBtn");
        t->RunSeconds(1.7);
        ASSERT_TRUE(Active("LevelCompleteScreen"));
        EXPECT_EQ(TextOf("GameplayCanvas/LevelCompleteScreen/ParkingReport"), r.report);
    }
}

// Only the first of the two outcome calls counts while the level is played.
TEST_F(Controller, TheFirstOutcomeWins) {
    const struct {
        const char* what;
        bool finishFirst;
        GameState state;
    } rows[] = {
        {"a fail zone in the 2 s after the finish: still won", true, GameState::Won},
        {"a fail zone, then the finish within 0.5 s: failed", false, GameState::Failed},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        OpenLevels(Levels(2));
        if (r.finishFirst) {
            // The fail call comes 1 s into the 2 s wait for the screen. If it counted, its own 0.5
            // s delay would bring the failed screen up first.
            controller->LevelComplete(2);
            t->RunSeconds(1);
            controller->LevelFailed(0.5f, 1);
        } else {
            controller->LevelFailed(0.5f, 1);
            // The finish comes 0.2 s after the failure, before the failed screen is due at 0.5 s.
            // The outcome is thus settled by the call and not by the screen.
            t->RunSeconds(0.2);
            controller->LevelComplete(2);
        }
        // Longer than either delay, so a screen wrongly scheduled by the second call would have
        // appeared by now.
        t->RunSeconds(3);
        EXPECT_EQ(controller->currentGameState, r.state);
        EXPECT_EQ(Active("LevelCompleteScreen"), r.state == GameState::Won);
        EXPECT_EQ(Active("LevelFailedScreen"), r.state == GameState::Failed);
        if (r.state == GameState::Failed) {
            EXPECT_EQ(TextOf("GameplayCanvas/LevelFailedScreen/LevelFailReason"),
                      FailReasonText(1));
        }
    }
}

TEST_F(Controller, OutcomesAndStartsReachTheAnalyticsEvents) {
    const struct {
        const char* event;
        const char* extra;  // the outcome's own parameter
        int value;
        // The time is taken when the screen comes up, not when the outcome is called: 3 s of play
        // plus the delay gives 5 s for the win and 3.5 s for the failure.
        double seconds;  // played when the outcome screen comes up
    } rows[] = {{"level_complete", "coins", 75, 3 + 2}, {"level_fail", "reason", 1, 3 + 0.5}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.event);
        OpenLevels(Levels(2, {.coins = 75}));
        t->RunSeconds(3);
        // 75 is the coin reward in the win row and so tells the two rows apart.
        if (r.value == 75)
            controller->LevelComplete(2);
        else
            controller->LevelFailed(0.5f, 1);
        t->RunSeconds(2.5);
        const auto events = hrtest::ReadJsonLines(t->data().File("analytics-events.jsonl"));
        // Kept parallel to events: an entry without a name adds an empty string, so a position
        // found here is also the right index into events.
        std::vector<std::string> names;
        for (const auto& e : events)
            names.push_back(e.value("name", ""));
        ASSERT_NE(std::find(names.begin(), names.end(), "level_start"), names.end());
        const auto outcome = std::find(names.begin(), names.end(), r.event);
        // Must stop the test when the event is absent, because the next line uses the position as
        // an index.
        ASSERT_NE(outcome, names.end());
        const auto& p = events[static_cast<size_t>(outcome - names.begin())]["parameters"];
        EXPECT_EQ(p["mode"], 0);
        EXPECT_EQ(p["level"], 0);
        EXPECT_EQ(p["truck"], "Rover");
        EXPECT_EQ(p[r.extra], r.value);
        EXPECT_NEAR(p["seconds"].get<double>(), r.seconds, 0.1);
    }
}

}  // namespace
