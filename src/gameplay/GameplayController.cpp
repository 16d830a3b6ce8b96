/*
 * Runs one level from scene start to its outcome. Start settles which level is played, removes the
 * others, spawns the truck and sets the state to Playing; Update then starts the player's clock
 * and runs the countdown. LevelComplete and LevelFailed act only in the Playing state and leave it
 * at once, so a level ends one way, and their routines show the end screen after a delay. Pausing
 * stops time but leaves the state at Playing. Callbacks that may outlast the scene hold a handle
 * to the controller and test it before use.
 */
#include "gameplay/GameplayController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/mediation/AdLoadingNotifier.h"
#include "ads/mediation/MediationManager.h"
#include "ads/service/ExtraBannerAd.h"
#include "ads/service/TovrinAds.h"
#include "data/GameManager.h"
#include "data/PlayerProgress.h"
#include "gameplay/AttachTrailor.h"
#include "gameplay/DelayedCounter.h"
#include "gameplay/GameplayWorld.h"
#include "gameplay/SoundSigns.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/locale/Catalogue.h"
#include "platform/render/RenderSettings.h"
#include "platform/sdk/CloudServices.h"
#include "platform/tween/Tween.h"
#include "platform/vehicle/VehicleControls.h"
#include "shell/Helper.h"
#include "shell/MenuServices.h"
#include "shell/ScreenFader.h"

namespace {

using TovrinStudio::PlacementName;

// The saved game, read-only: its changes go through PlayerProgress, which saves them.
const GameData& Saved() {
    return PlayerProgress::Data();
}

// The mode to play among `modeCount`: the saved one, or the last for an index outside the list.
size_t PlayedMode(size_t modeCount) {
    const int saved = Saved().currentMode;
    if (saved >= 0 && static_cast<size_t>(saved) < modeCount) return static_cast<size_t>(saved);
    // With three modes a saved 5 gives 2, the last one. With no modes the result is 0, which is no
    // valid index, so the caller still compares it with the list's size.
    return modeCount == 0 ? 0 : modeCount - 1;
}

// An unset or destroyed object is passed over, so a scene may leave out a screen or an
// environment.
void ShowObject(const hr::Handle<hr::GameObject>& o, bool shown) {
    if (o) o->SetActive(shown);
}

}  // namespace

void GameplayController::Awake() {
    // The newest controller wins: an older one still registered is destroyed before this one takes
    // its place.
    if (Instance && Instance.Get() != this) hr::Destroy(*Instance);
    Instance = this;
}

const LevelInfo* GameplayController::CurrentLevel() const {
    // Null until Start has come through its checks. Start and its helpers run before that and
    // index the list directly.
    if (!setUp_ || currentLvl < 0 || currentLvl >= static_cast<int>(levels.size())) return nullptr;
    return &levels[static_cast<size_t>(currentLvl)];
}

void GameplayController::Start() {
    // The pause and end screens set the scale to 0, and this level may be entered from one of
    // them.
    hr::Time::SetTimeScale(1);
    if (ScreenFader::Instance) ScreenFader::Instance->FadeOut(1, nullptr, true);
    hr::AudioListener::SetVolume(Saved().gameSettings.masterVolume);
    // A saved level index or open-level counter outside the lists is corrected (and saved)
    // before anything is taken from it.
    std::vector<int> levelCounts;
    for (const GameplayMode& mode : modes)
        levelCounts.push_back(static_cast<int>(mode.levels.size()));
    PlayerProgress::FitToLevels(levelCounts);
    // Read only after the correction above, because the index is used on the level list without
    // another range check.
    currentLvl = Saved().currentLevel;
    const size_t played = PlayedMode(modes.size());
    if (played < modes.size()) levels = modes[played].levels;
    // The other modes' level objects are never played in this scene.
    for (size_t m = 0; m < modes.size(); ++m)
        if (m != played)
            for (LevelInfo& other : modes[m].levels)
                if (other.levelObject) hr::Destroy(*other.levelObject);

    // This has to come before the level object is looked at, since an empty list has no element to
    // index. Returning early leaves setUp_ false, so CurrentLevel stays null while the other scene
    // loads.
    if (levels.empty()) {
        hr::Log::Error("Gameplay: mode " + std::to_string(Saved().currentMode + 1) +
                       " has no levels; back to the level selection");
        LoadScene("LevelSelection");
        return;
    }
    if (!levels[static_cast<size_t>(currentLvl)].levelObject) {
        // Its level file could not be read (logged when the scene was built).
        hr::Log::Info("Gameplay: level " + std::to_string(currentLvl + 1) + " of mode " +
                      std::to_string(Saved().currentMode + 1) +
                      " cannot be played; back to the level selection");
        LoadScene("LevelSelection");
        return;
    }

    const GameplayMode& mode = modes[played];
    // Everything is hidden first and the played mode's environment shown last, so an environment
    // shared by two modes ends up visible.
    for (const GameplayMode& other : modes)
        ShowObject(other.environment, false);
    ShowObject(mode.environment, true);
    if (minimap) {
        minimap->maximumHeight = mode.entry.minimapMaximumHeight;
        minimap->minimumHeight = mode.entry.minimapMinimumHeight;
    }
    hr::RenderSettings::SetFog(true);
    hr::RenderSettings::SetFogColor(mode.entry.fog);

    ActivateLevel();
    // The trailer the level parks, if it has one: it leaves the level's hierarchy for the
    // truck's when it couples, so it is taken now.
    if (const AttachTrailor* hitch = levels[static_cast<size_t>(currentLvl)]
                                         .levelObject->GetComponentInChildren<AttachTrailor>(true))
        if (hitch->trailorRB) trailer_ = &hitch->trailorRB->gameObject();
    SpawnPlayer();
    StartObjective();
    // From here CurrentLevel answers and, with the state at Playing, Update and the two outcome
    // methods start to act. The level, truck and objective must be in place by now.
    setUp_ = true;
    currentGameState = GameState::Playing;
    startedAt_ = hr::Time::GameTime();

    const LevelInfo& level = levels[static_cast<size_t>(currentLvl)];
    startTimer = level.isTimeBased;
    // The level gives minutes and the countdown runs in seconds: 2.5 becomes 150. On an untimed
    // level the label's parent is hidden as well, so its surroundings go with the text.
    if (startTimer) timer = level.timeInMinutes * 60;
    if (levelTimer && levelTimer->gameObject().parent())
        levelTimer->gameObject().parent()->SetActive(startTimer);

    TovrinStudio::TovrinAds::Instance().DestroyMREC(PlacementName::MainMenu);
    TovrinStudio::ExtraBannerAd::Instance().DestroyBanner();
    UpdateCoins();
    hr::Log::Info("Gameplay: level " + std::to_string(currentLvl + 1) + " of mode " +
                  std::to_string(Saved().currentMode + 1) + " started");
    // The 0 and -1 only fill the parameters; LogLevelEvent does not send coins or a reason with a
    // start event.
    LogLevelEvent("level_start", 0, -1);
}

// Keeps the played level and destroys the rest. The list itself keeps its length, because the
// tests for the mode's last level compare currentLvl with its size.
void GameplayController::ActivateLevel() {
    for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
        const hr::Handle<hr::GameObject>& o = levels[static_cast<size_t>(i)].levelObject;
        if (!o) continue;
        if (i == currentLvl)
            o->SetActive(true);
        else
            hr::Destroy(*o);
    }
}

void GameplayController::SpawnPlayer() {
    const int player = Saved().currentPlayer;
    // An index outside the list, or a template that cannot be instantiated, leaves spawnedPlayer
    // unset and the level goes on without a truck. Later code therefore has to test the handle.
    if (player < 0 || player >= static_cast<int>(playersPrefabs.size()) ||
        !playersPrefabs[static_cast<size_t>(player)].Instantiate) {
        hr::Log::Error("Gameplay: there is no truck template " + std::to_string(player));
        return;
    }
    const LevelInfo& level = levels[static_cast<size_t>(currentLvl)];
    hr::Vec3 position;
    hr::Quat rotation;
    // A level without a spawn position uses the default position and rotation declared above.
    if (level.spawnPosition) GameplayWorld::WorldPose(*level.spawnPosition, position, rotation);
    spawnedPlayer = &playersPrefabs[static_cast<size_t>(player)].Instantiate(position, rotation);
    // A target already set on the minimap is kept.
    if (minimap && !minimap->target) minimap->target = spawnedPlayer;
    GameplayWorld::FollowTruck(*spawnedPlayer);
}

// Shows the objective and reveals its text over 5 seconds. When the reveal completes, the OK
// button appears and the skip button goes. Without a text object there is no reveal, and the
// buttons stay as the scene set them.
void GameplayController::StartObjective() {
    ShowObject(ObjectiveScreen, true);
    if (ObjectiveText) {
        hr::Handle<hr::GameObject> screen = ObjectiveScreen;
        // The level's objective is a catalogue key (its level file's "objective").
        hr::Tweens::RevealRichText(*ObjectiveText,
                                   hr::Tr(levels[static_cast<size_t>(currentLvl)].levelObjText), 5)
            .SetEase(hr::Ease::Linear)
            .OnComplete([screen] {
                // The screen may have gone with its scene before the reveal ends.
                if (!screen) return;
                if (hr::GameObject* ok = Helper::FindChild(*screen, "OK_Btn")) ok->SetActive(true);
                if (hr::GameObject* skip = Helper::FindChild(*screen, "Skip_Btn"))
                    skip->SetActive(false);
            });
    }
    if (typing) typing->Play();
    hr::Handle<GameplayController> self(this);
    // The delay equals the reveal's 5 seconds, so the typing sound ends with the text; change the
    // two together.
    Invoke(
        [self] {
            if (self) self->StopTyping();
        },
        5);
}

void GameplayController::StopTyping() {
    if (typing) typing->Stop();
}

// Sets drivingFrom_ once, a negative value meaning that the clock has not started. Update calls it
// in each frame of play and LevelComplete once more, which catches a win that comes before the
// next frame.
void GameplayController::StartClockOnceDriving() {
    // The time is the player's from the moment they can drive: once the objective is read (its
    // screen closed), or from the first pedal or steer if they drive with it still up. The
    // level's par is the autopilot's time over the same span.
    if (drivingFrom_ >= 0) return;
    const bool objectiveUp = ObjectiveScreen && ObjectiveScreen->activeSelf();
    // A control that differs from the resting record counts as driving, so no threshold applies.
    if (!objectiveUp || hr::VehicleInput::Get().player != hr::VehicleControls{})
        drivingFrom_ = hr::Time::GameTime();
}

// Gives 0 while the clock has not started, and after a win a fixed span: started at 12 and won at
// 72.5, it stays 60.5 however long the end screen is up.
float GameplayController::DrivenSeconds() const {
    if (drivingFrom_ < 0) return 0;
    const double until = wonAt_ >= 0 ? wonAt_ : hr::Time::GameTime();
    return static_cast<float>(until - drivingFrom_);
}

void GameplayController::Update() {
    // The clock runs on untimed levels too, since the stars need the driven time; only the
    // countdown below depends on startTimer.
    if (currentGameState == GameState::Playing) StartClockOnceDriving();
    if (currentGameState != GameState::Playing || !startTimer) return;
    timer -= static_cast<float>(hr::Time::DeltaTime());
    // The text changes once a second: written then, not every frame.
    const long long shown = ShownSeconds(timer);
    if (levelTimer && shown != shownSeconds_) {
        levelTimer->text = FormatTime(timer);
        shownSeconds_ = shown;
    }
    SoundSigns::Countdown(timer);
    // Reason 0 is the first entry of levelFailReasons, so that entry has to be the text for time
    // running out. The state leaves Playing in this call, so the next frame does not fail the
    // level again.
    if (timer <= 0) LevelFailed(0, 0);
}

// Rounding to milliseconds comes before the cut to seconds: 59.9996 becomes 60000 ms and shows 60,
// while 59.9994 becomes 59999 ms and shows 59. A value of -0.02 gives 0.
long long GameplayController::ShownSeconds(float seconds) {
    // A time span rounded to whole milliseconds, in whole seconds. The last frame may overshoot
    // below zero; the display stops at 00:00.
    return std::max(0LL, std::llround(static_cast<double>(seconds) * 1000.0)) / 1000;
}

std::string GameplayController::FormatTime(float seconds) {
    // The minutes (0..59) and seconds components.
    const long long totalSeconds = ShownSeconds(seconds);
    auto two = [](long long v) { return (v <= 9 ? "0" : "") + std::to_string(v); };
    // Whole hours drop out: 3725 seconds are 62 minutes and 5 seconds, shown as 02:05.
    return two((totalSeconds / 60) % 60) + ":" + two(totalSeconds % 60);
}

void GameplayController::HideObjective() {
    hr::Time::SetTimeScale(1);
    StopTyping();
    // Closing the screen is also what lets StartClockOnceDriving start the clock in the next frame
    // of play.
    ShowObject(ObjectiveScreen, false);
}

void GameplayController::SkipObjective() {
    hr::Handle<GameplayController> self(this);
    MenuServices::WatchMediatedVideo([self] {
        // The time scale is global, so it is restored even when the controller has gone by the
        // time the video is done.
        hr::Time::SetTimeScale(1);
        if (!self) return;
        self->StopTyping();
        ShowObject(self->ObjectiveScreen, false);
    });
}

void GameplayController::PauseGame() {
    ShowPauseScreen();
    AdLoadingNotifier::Instance().ShowAdLoadingPanelWithAd(1.5f, true);
}

// Stops time and shows the screen without touching currentGameState. Whether the level is paused
// is therefore read from the screen being active, as WaitOnThePauseScreen does.
void GameplayController::ShowPauseScreen() {
    hr::Time::SetTimeScale(0);
    ShowObject(pauseScreen, true);
    TovrinStudio::TovrinAds::Instance().ShowMREC(PlacementName::MainMenu);
}

void GameplayController::WaitOnThePauseScreen(const std::string& line) {
    // No notice and no interstitial: the pause was not the player's.
    if (currentGameState != GameState::Playing || !pauseScreen || pauseScreen->activeSelf()) return;
    ShowPauseScreen();
    hr::Log::Info(line);
}

void GameplayController::OnEnable() {
    // Back from the background, the app-open ad of that return shows over the pause screen,
    // and the player resumes when ready.
    returned_ = TovrinStudio::MediationManager::OnReturnedFromBackground().Subscribe([this] {
        WaitOnThePauseScreen(
            "Gameplay: back from the background, the level waits on the pause "
            "screen");
    });
}

void GameplayController::OnDisable() {
    // The subscribed callback holds a bare this pointer, so it must not outlive the enabled
    // controller.
    TovrinStudio::MediationManager::OnReturnedFromBackground().Unsubscribe(returned_);
}

void GameplayController::OnApplicationFocus(bool focused) {
    // A player who turns to another window comes back to the level waiting on its pause screen.
    if (!focused) WaitOnThePauseScreen("Gameplay: paused while the window is away");
}

// Undoes the three steps of ShowPauseScreen; a step added there needs its counterpart here.
void GameplayController::ResumeGame() {
    hr::Time::SetTimeScale(1);
    ShowObject(pauseScreen, false);
    TovrinStudio::TovrinAds::Instance().DestroyMREC(PlacementName::MainMenu);
}

// Puts the truck back at the pose SpawnPlayer used. The countdown and the driven time run on, so a
// reset costs the player time.
void GameplayController::RepositionPlayer() {
    const LevelInfo* level = CurrentLevel();
    if (!spawnedPlayer || !level || !level->spawnPosition) return;
    hr::Vec3 position;
    hr::Quat rotation;
    GameplayWorld::WorldPose(*level->spawnPosition, position, rotation);
    GameplayWorld::ResetTruck(*spawnedPlayer, position, rotation);
    hr::Log::Info("Gameplay: the truck is back at the spawn point");
}

void GameplayController::UpdateCoins() {
    MenuServices::ShowCoins(availableCoins);
}

// Fixes the result at once and leaves the screen to the routine. Calls after the first, or after a
// failure, are ignored.
void GameplayController::LevelComplete(float callDelay) {
    if (currentGameState != GameState::Playing) return;
    currentGameState = GameState::Won;
    // How the rig stands and the time are taken as it wins: what happens until the screen
    // shows (a reset, a roll) does not change the report or the stars.
    StartClockOnceDriving();
    // Set after the clock's last chance to start, because DrivenSeconds measures up to this moment
    // from now on and the rating below uses it.
    wonAt_ = hr::Time::GameTime();
    parked_.reset();
    const LevelInfo* level = CurrentLevel();
    // A level with a trailer is judged by how the trailer stands, one without by the truck.
    hr::GameObject* parked = trailer_ ? trailer_.Get() : spawnedPlayer.Get();
    if (level && level->finishZone && parked)
        parked_ = GameplayWorld::ParkingOffset(*parked, *level->finishZone);
    // Without a finish zone the rating gets a default offset, while parked_ stays empty so that
    // the report can leave the parking line out.
    const GameplayWorld::Offset off = parked_.value_or(GameplayWorld::Offset{});
    rating_ =
        LevelStars::Rate(DrivenSeconds(), level ? level->parSeconds : 0, off.metres, off.degrees);
    StartRoutine(CompletionRoutine(callDelay));
}

void GameplayController::LevelFailed(float callDelay, int reasonIndex) {
    if (currentGameState != GameState::Playing) return;
    currentGameState = GameState::Failed;
    StartRoutine(FailureRoutine(callDelay, reasonIndex));
}

hr::Routine GameplayController::CompletionRoutine(float callDelay) {
    if (levelCompleteSfx) levelCompleteSfx->Play();
    // This wait comes before time is stopped, so the level keeps moving behind the win for
    // callDelay seconds.
    co_await hr::WaitForSeconds(callDelay);
    hr::Time::SetTimeScale(0);
    ShowObject(levelCompleteScreen, true);
    if (spawnedPlayer) {
        std::vector<hr::AudioSource*> sounds;
        spawnedPlayer->GetComponentsInChildren<hr::AudioSource>(sounds, false);
        for (hr::AudioSource* s : sounds)
            s->mute = true;
    }
    const LevelInfo& level = levels[static_cast<size_t>(currentLvl)];
    // With ten levels, index 9 is the last and has no next level to offer.
    if (levelCompleteScreen && currentLvl >= static_cast<int>(levels.size()) - 1)
        if (hr::GameObject* next = Helper::FindChild(*levelCompleteScreen, "Next"))
            next->SetActive(false);
    if (levelCompleteScreen)
        if (DelayedCounter* counter =
                levelCompleteScreen->GetComponentInChildren<DelayedCounter>(false))
            counter->StartCounting(1, level.coinsReward);
    // The win is recorded before the wait and the ad that follow, so leaving the game during them
    // does not lose it. The stars are those rated at the moment of the win.
    PlayerProgress::CompleteLevel(Saved().currentMode, currentLvl, static_cast<int>(levels.size()),
                                  level.coinsReward, rating_.stars);
    UpdateCoins();
    ShowParkingReport(level);
    hr::Log::Info("Gameplay: level " + std::to_string(currentLvl + 1) + " complete, " +
                  std::to_string(level.coinsReward) + " coins");
    LogLevelEvent("level_complete", level.coinsReward, -1);
    TovrinStudio::TovrinAds::Instance().ShowMREC(PlacementName::MainMenu);
    // Time stands still by now, so the pause before the ad has to be counted in real seconds.
    co_await hr::WaitForSecondsRealtime(1);
    AdLoadingNotifier::Instance().ShowAdLoadingPanelWithAd(1.5f, true);
}

// Follows the same order as CompletionRoutine: a wait in game time, time stopped, the screen, then
// a wait in real time before the ad. No coins or progress are recorded.
hr::Routine GameplayController::FailureRoutine(float callDelay, int reasonIndex) {
    if (levelFailSfx) levelFailSfx->Play();
    co_await hr::WaitForSeconds(callDelay);
    hr::Time::SetTimeScale(0);
    ShowObject(levelFailedScreen, true);
    // A level is opened by video only where there is one to open: not after the mode's last
    // level, not once every level is open.
    if (levelFailedScreen)
        if (hr::GameObject* unlock = Helper::FindChild(*levelFailedScreen, "UnlockLevelBtn"))
            unlock->SetActive(currentLvl < static_cast<int>(levels.size()) - 1 &&
                              PlayerProgress::CanOpenNextLevel(Saved().currentMode,
                                                               static_cast<int>(levels.size())));
    // An index outside the list, such as -1, clears the text, so no stale reason from the scene is
    // left standing.
    if (levelFailedScreen)
        if (hr::GameObject* reason = Helper::FindChild(*levelFailedScreen, "LevelFailReason"))
            if (hr::Text* text = reason->GetComponent<hr::Text>()) {
                // The reasons are catalogue keys (settings "GameplayController.levelFailReasons").
                if (reasonIndex >= 0 && reasonIndex < static_cast<int>(levelFailReasons.size()))
                    hr::SetText(*text, levelFailReasons[static_cast<size_t>(reasonIndex)]);
                else
                    hr::SetPlainText(*text, "");
            }
    hr::Log::Info("Gameplay: level " + std::to_string(currentLvl + 1) + " failed, reason " +
                  std::to_string(reasonIndex));
    LogLevelEvent("level_fail", 0, reasonIndex);
    TovrinStudio::TovrinAds::Instance().ShowMREC(PlacementName::MainMenu);
    co_await hr::WaitForSecondsRealtime(1);
    AdLoadingNotifier::Instance().ShowAdLoadingPanelWithAd(1.5f, true);
}

// Fills in whichever texts the screen has. It works from the time, rating and offset kept by
// LevelComplete, so the report agrees with the stars even if the rig has moved since.
void GameplayController::ShowParkingReport(const LevelInfo& level) {
    if (parTimeText) {
        const std::string driven = FormatTime(DrivenSeconds());
        // A par of 0 means the level has none, and the time is then shown alone.
        if (level.parSeconds > 0)
            hr::SetText(*parTimeText, "complete.timeAndPar",
                        {{"time", driven}, {"par", FormatTime(level.parSeconds)}});
        else
            hr::SetText(*parTimeText, "complete.time", {{"time", driven}});
    }
    if (starsText) starsText->text = Helper::StarsLine(rating_.stars);
    if (starsNeededText) LevelStars::ShowNeeded(*starsNeededText, rating_);
    if (!parkingReport || !parked_) return;
    const GameplayWorld::Offset off = *parked_;
    hr::SetText(*parkingReport, "complete.parked",
                {hr::TextArg::Decimal("metres", off.metres, 1),
                 hr::TextArg::Decimal("degrees", off.degrees, 0)});
}

void GameplayController::DoubleCoins() {
    hr::Handle<GameplayController> self(this);
    // Taken before the ad, because the level may be gone when the reward callback runs.
    const int reward = CurrentLevel() ? CurrentLevel()->coinsReward : 0;
    TovrinStudio::MediationManager::Instance().ShowRewardedAd([self, reward] {
        // The coins are added whether or not the controller still exists; only the display depends
        // on it. The win has already paid the reward once, so for 500 coins this adds another 500
        // and the counter runs from 500 to 1000.
        PlayerProgress::AddCoins(reward);
        if (self) self->UpdateCoins();
        if (DelayedCounter* counter = hr::FindObjectOfType<DelayedCounter>())
            counter->StartCounting(reward, 2 * reward);
        hr::Log::Info("Gameplay: " + std::to_string(reward) + " more coins for a video");
    });
}

void GameplayController::WatchVideoGetCoins(int coins) {
    MenuServices::WatchVideoForCoins(coins, "Gameplay", *this, &GameplayController::UpdateCoins);
}

void GameplayController::CurrentLevelUnlock() {
    hr::Handle<GameplayController> self(this);
    // Captured as a number, so the callback can open the level without the controller.
    const int levelCount = static_cast<int>(levels.size());
    MenuServices::WatchMediatedVideo([self, levelCount] {
        const int mode = Saved().currentMode;
        if (PlayerProgress::OpenNextLevel(mode, levelCount))
            hr::Log::Info("Gameplay: one more level of mode " + std::to_string(mode + 1) +
                          " unlocked by video");
        // The scene changes even when no further level could be opened; only the log line depends
        // on that.
        if (self) self->LoadScene("LevelSelection");
    });
}

void GameplayController::Next() {
    // The saved level has to move on before a scene is loaded, since Start takes its level from
    // the saved game.
    PlayerProgress::AdvanceLevel(static_cast<int>(levels.size()));
    GameManager& manager = GameManager::Instance();
    // After a level driven with the test truck the player goes to the truck selection. The flag is
    // then cleared, so the next win follows the usual way.
    if (!manager.testTruckUsed) {
        LoadScene(nextSceneName);
    } else {
        LoadScene("PlayerSelection");
        manager.testTruckUsed = false;
    }
}

void GameplayController::ReplayLevel() {
    // Loading the active scene again runs Start afresh, which takes the mode and level from the
    // saved game.
    LoadScene(runtime().ActiveScene().name());
}

void GameplayController::GotoMainMenu() {
    LoadScene("MainMenu");
    // Brings back the banner that Start removed for the level.
    TovrinStudio::ExtraBannerAd::Instance().ShowBanner();
}

void GameplayController::LoadScene(const std::string& sceneName) {
    loading.LoadScene(*this, sceneName);
}

// Sends the saved mode and level indices, which count from 0, while the log lines add 1. The
// seconds run from the end of the level's setup and so include reading the objective, unlike
// DrivenSeconds.
void GameplayController::LogLevelEvent(const std::string& name, int coins, int reason) const {
    const GameData& d = Saved();
    const int player = d.currentPlayer;
    // An index outside the truck list is reported as an empty name.
    const std::string truck = player >= 0 && player < static_cast<int>(playersPrefabs.size())
                                  ? playersPrefabs[static_cast<size_t>(player)].name
                                  : "";
    std::vector<hr::AnalyticsParameter> parameters{
        {"mode", static_cast<double>(d.currentMode)},
        {"level", static_cast<double>(d.currentLevel)},
        {"truck", truck},
        {"seconds", hr::Time::GameTime() - startedAt_},
    };
    // The extra parameter is chosen by the event's exact name, so renaming an event in a caller
    // means changing it here too.
    if (name == "level_complete") parameters.push_back({"coins", static_cast<double>(coins)});
    if (name == "level_fail") parameters.push_back({"reason", static_cast<double>(reason)});
    hr::CloudServices::Get().LogEvent(name, parameters);
}
