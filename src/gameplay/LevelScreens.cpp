/*
 * Switches the level's widgets on and off together with the time scale that belongs to them: 0 for
 * the pause and outcome screens, 1 on resume. Open starts the objective, and the end of its typing
 * arrives later through callbacks that hold copies of the widget handles instead of this object.
 * Outcome is a coroutine that gets the screen to put up as a function from its caller. Handles are
 * tested before use, so a widget that was not set is skipped.
 */
#include "gameplay/LevelScreens.h"

#include "ads/mediation/AdLoadingNotifier.h"
#include "ads/service/ExtraBannerAd.h"
#include "ads/service/TovrinAds.h"
#include "gameplay/LevelSession.h"
#include "gameplay/SoundSigns.h"
#include "platform/core/Runtime.h"
#include "platform/locale/Catalogue.h"
#include "platform/tween/Tween.h"
#include "shell/Helper.h"
#include "shell/MenuServices.h"

namespace {

// The objective is typed out over this many seconds of game time, with its sound.
constexpr double kTypingSeconds = 5;

using TovrinStudio::PlacementName;

void ShowObject(const hr::Handle<hr::GameObject>& o, bool shown) {
    if (o) o->SetActive(shown);
}

}  // namespace

void LevelScreens::Open(hr::Component& owner, const LevelInfo& level) {
    // The level's objective is a catalogue key (its level file's "objective").
    StartObjective(owner, hr::Tr(level.levelObjText));
    ShowTimer(level.isTimeBased);
    TovrinStudio::TovrinAds::Instance().DestroyMREC(PlacementName::MainMenu);
    TovrinStudio::ExtraBannerAd::Instance().DestroyBanner();
    ShowCoins();
}

void LevelScreens::StartObjective(hr::Component& owner, const std::string& objective) {
    ShowObject(f_.ObjectiveScreen, true);
    if (f_.ObjectiveText)
        hr::Tweens::RevealRichText(*f_.ObjectiveText, objective, kTypingSeconds)
            .SetEase(hr::Ease::Linear)
            .OnComplete([ok = f_.objectiveOk, skip = f_.objectiveSkip] {
                // OK appears only when the reveal has finished, in the same step that takes Skip
                // away.
                ShowObject(ok, true);
                ShowObject(skip, false);
            });
    if (f_.typing) f_.typing->Play();
    // The sound is stopped by its own delayed call, not by the end of the reveal, so both have to
    // use kTypingSeconds to end together.
    owner.Invoke(
        [typing = f_.typing] {
            if (typing) typing->Stop();
        },
        kTypingSeconds);
}

void LevelScreens::StopTyping() {
    if (f_.typing) f_.typing->Stop();
}

void LevelScreens::HideObjective() {
    StopTyping();
    ShowObject(f_.ObjectiveScreen, false);
}

void LevelScreens::SkipObjective() {
    MenuServices::WatchMediatedVideo([screen = f_.ObjectiveScreen, typing = f_.typing] {
        // HideObjective leaves the time scale alone; this path sets it to 1 as well.
        hr::Time::SetTimeScale(1);
        if (typing) typing->Stop();
        ShowObject(screen, false);
    });
}

void LevelScreens::ShowTimer(bool timed) {
    // The panel is reached as the text's parent, so a timer text without a parent leaves nothing
    // to switch.
    if (f_.levelTimer && f_.levelTimer->gameObject().parent())
        f_.levelTimer->gameObject().parent()->SetActive(timed);
}

void LevelScreens::ShowTime(float remaining) {
    // Gets the remaining time on every call, so it has to stay ahead of the early return below.
    SoundSigns::Countdown(remaining);
    // The text changes once a second: written then, not every frame.
    const long long shown = LevelSession::ShownSeconds(remaining);
    // ShownSeconds never goes below 0 and shownSeconds_ starts at -1, so the first call with a
    // timer text writes it. After that 59.98 and 59.40 both give 59, and the second leaves the
    // text alone.
    if (!f_.levelTimer || shown == shownSeconds_) return;
    f_.levelTimer->text = LevelSession::FormatTime(remaining);
    shownSeconds_ = shown;
}

void LevelScreens::ShowCoins() {
    MenuServices::ShowCoins(f_.availableCoins);
}

void LevelScreens::Pause(bool notice) {
    hr::Time::SetTimeScale(0);
    ShowObject(f_.pauseScreen, true);
    TovrinStudio::TovrinAds::Instance().ShowMREC(PlacementName::MainMenu);
    if (notice) AdLoadingNotifier::Instance().ShowAdLoadingPanelWithAd(1.5f, true);
}

void LevelScreens::Resume() {
    hr::Time::SetTimeScale(1);
    ShowObject(f_.pauseScreen, false);
    TovrinStudio::TovrinAds::Instance().DestroyMREC(PlacementName::MainMenu);
}

// The function is taken by value because the coroutine is suspended before calling it, when a
// reference to the caller's object could already be dead.
hr::Routine LevelScreens::Outcome(bool won, float callDelay, std::function<void()> show) {
    const hr::Handle<hr::AudioSource>& sound = won ? f_.levelCompleteSfx : f_.levelFailSfx;
    if (sound) sound->Play();
    co_await hr::WaitForSeconds(callDelay);
    // The wait above counts game time, so it has to end before the time stops here. The wait
    // further down counts real time, since a game-time one would never finish at scale 0.
    hr::Time::SetTimeScale(0);
    show();
    TovrinStudio::TovrinAds::Instance().ShowMREC(PlacementName::MainMenu);
    co_await hr::WaitForSecondsRealtime(1);
    AdLoadingNotifier::Instance().ShowAdLoadingPanelWithAd(1.5f, true);
}

void LevelScreens::ShowComplete(const CompletionReport& report) {
    // Shown before the coins are counted: CountCoins does nothing while the counter is inactive in
    // the hierarchy.
    ShowObject(f_.levelCompleteScreen, true);
    if (!report.hasNext) ShowObject(f_.nextButton, false);
    CountCoins(1, report.coins);
    if (f_.parTimeText) {
        const std::string driven = LevelSession::FormatTime(report.drivenSeconds);
        if (report.parSeconds > 0)
            hr::SetText(*f_.parTimeText, "complete.timeAndPar",
                        {{"time", driven}, {"par", LevelSession::FormatTime(report.parSeconds)}});
        else
            hr::SetText(*f_.parTimeText, "complete.time", {{"time", driven}});
    }
    if (f_.starsText) f_.starsText->text = Helper::StarsLine(report.rating.stars);
    if (f_.starsNeededText) LevelStars::ShowNeeded(*f_.starsNeededText, report.rating);
    // On a level without a bay the parking text is left as it was.
    if (!f_.parkingReport || !report.parked) return;
    hr::SetText(*f_.parkingReport, "complete.parked",
                {hr::TextArg::Decimal("metres", report.parked->metres, 1),
                 hr::TextArg::Decimal("degrees", report.parked->degrees, 0)});
}

void LevelScreens::CountCoins(int from, int to) {
    if (f_.coinCounter && f_.coinCounter->gameObject().activeInHierarchy())
        f_.coinCounter->StartCounting(from, to);
}

void LevelScreens::ShowFailed(int reasonIndex, bool unlockOffered) {
    ShowObject(f_.levelFailedScreen, true);
    // Set either way on each call, so an earlier offer does not linger.
    ShowObject(f_.unlockLevelButton, unlockOffered);
    if (!f_.failReason) return;
    // The reasons are catalogue keys (settings "GameplayController.levelFailReasons").
    if (reasonIndex >= 0 && reasonIndex < static_cast<int>(f_.levelFailReasons.size()))
        hr::SetText(*f_.failReason, f_.levelFailReasons[static_cast<size_t>(reasonIndex)]);
    else
        hr::SetPlainText(*f_.failReason, "");
}
