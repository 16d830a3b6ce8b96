#pragma once
// The screens of the level in play: the objective typed out with its OK and Skip buttons, the
// countdown and the coin balance of the HUD, the pause screen, the level-complete screen (its
// coin count, stars, time and parking report, "Next" only where a next level is) and the
// level-failed screen (its reason, "Unlock Next" only where a level can open), the outcome
// sounds, and the ads these screens show (the MREC on the pause and outcome screens, the
// ad-loading notice that leads to an interstitial). The scene builder hands over every widget
// as a handle; nothing here looks a child up by name. What the screens show is handed in:
// they decide nothing about the level.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gameplay/DelayedCounter.h"
#include "gameplay/GameplayWorld.h"
#include "gameplay/LevelInfo.h"
#include "gameplay/LevelStars.h"
#include "platform/audio/Audio.h"
#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"
#include "shell/GameplayLoadingScreen.h"

/// The level's screens as the scene builder sets them on the controller (their names are the
/// controller's fields), and the children the screens show and hide.
struct LevelScreenFields {
    /// Catalogue keys of the level-failed screen's texts, by fail reason: 0 time up, 1 a fail
    /// zone.
    std::vector<std::string> levelFailReasons;
    hr::Handle<hr::AudioSource> levelFailSfx, levelCompleteSfx;  ///< optional
    /// The countdown; its parent object is the timer panel.
    hr::Handle<hr::Text> levelTimer;
    hr::Handle<hr::GameObject> levelCompleteScreen, levelFailedScreen, pauseScreen;
    /// The gameplay loading screen (loadingScreen, loadingBarFg, loadingPercentageText).
    GameplayLoadingScreen loading;
    /// The objective panel and its text.
    hr::Handle<hr::GameObject> ObjectiveScreen;
    hr::Handle<hr::Text> ObjectiveText;
    hr::Handle<hr::AudioSource> typing;
    hr::Handle<hr::Text> availableCoins;  ///< optional
    /// The parking report and par time of the level-complete screen (optional).
    hr::Handle<hr::Text> parkingReport, parTimeText;
    /// The complete screen's stars and what each one needed (optional).
    hr::Handle<hr::Text> starsText, starsNeededText;

    /// The objective's "OK_Btn", shown once the objective is typed, and "Skip_Btn", hidden then.
    hr::Handle<hr::GameObject> objectiveOk, objectiveSkip;
    /// The complete screen's "Next" (hidden on a mode's last level) and its coin count.
    hr::Handle<hr::GameObject> nextButton;
    hr::Handle<DelayedCounter> coinCounter;
    /// The failed screen's "LevelFailReason" text and its "UnlockLevelBtn".
    hr::Handle<hr::Text> failReason;
    hr::Handle<hr::GameObject> unlockLevelButton;
};

/// What the level-complete screen reports.
struct CompletionReport {
    bool hasNext = true;  ///< a next level to play: "Next" is shown
    int coins = 0;        ///< the win's coins, counted up from 1
    StarRating rating;
    float drivenSeconds = 0;
    float parSeconds = 0;  ///< 0 for none
    /// How the rig stood in the bay as it won; none on a level without a bay.
    std::optional<GameplayWorld::Offset> parked;
};

class LevelScreens {
  public:
    /// Shows on `fields` (the controller's, which outlive these screens).
    explicit LevelScreens(LevelScreenFields& fields) : f_(fields) {}

    /// The screens as `level` starts on `owner`: the objective typed out, the timer panel
    /// shown for a timed level, the coin balance; the menus' MREC and second banner go.
    void Open(hr::Component& owner, const LevelInfo& level);
    bool ObjectiveUp() const { return f_.ObjectiveScreen && f_.ObjectiveScreen->activeSelf(); }
    /// Stops the typing sound and hides the objective; the time runs.
    void HideObjective();
    /// The skip button: a completed rewarded video hides the objective (none ready: a toast).
    void SkipObjective();

    /// Writes the countdown when the whole seconds it shows change.
    void ShowTime(float remaining);
    /// The saved coin balance.
    void ShowCoins();

    /// The pause screen: the time stands still and the MREC shows; with `notice` (the
    /// player's own pause) the ad-loading notice and its interstitial follow.
    void Pause(bool notice);
    /// Hides the pause screen and its MREC; the time runs.
    void Resume();
    bool PauseUp() const { return f_.pauseScreen && f_.pauseScreen->activeSelf(); }

    /// The end of a level, run on the controller: the outcome sound, `callDelay` seconds of
    /// game time, then the time stands still, `show` puts the outcome screen up, the MREC
    /// shows and one real second later the ad-loading notice leads to an interstitial.
    hr::Routine Outcome(bool won, float callDelay, std::function<void()> show);
    /// The level-complete screen with `report`; the coin count starts.
    void ShowComplete(const CompletionReport& report);
    /// The count on the complete screen from `from` on to `to` (double coins).
    void CountCoins(int from, int to);
    /// The level-failed screen with the text of `reasonIndex` ("" for a reason without one),
    /// offering "Unlock Next" when `unlockOffered`.
    void ShowFailed(int reasonIndex, bool unlockOffered);

  private:
    /// Shows the objective panel and types `objective` out over 5 s of game time with the
    /// typing sound, on `owner`'s delayed calls; then OK takes the place of Skip.
    void StartObjective(hr::Component& owner, const std::string& objective);
    /// Shows the timer panel for a timed level, hides it otherwise.
    void ShowTimer(bool timed);
    void StopTyping();

    LevelScreenFields& f_;
    long long shownSeconds_ = -1;  // the whole seconds the timer text shows
};
