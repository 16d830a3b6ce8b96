#include "gameplay/GameplayController.h"

#include "ads/mediation/MediationManager.h"
#include "ads/service/ExtraBannerAd.h"
#include "data/GameManager.h"
#include "data/PlayerProgress.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/vehicle/VehicleControls.h"
#include "shell/MenuServices.h"
#include "shell/ScreenFader.h"

void GameplayController::Awake() {
    if (Instance && Instance.Get() != this) hr::Destroy(*Instance);
    Instance = this;
}

void GameplayController::Start() {
    hr::Time::SetTimeScale(1);
    if (ScreenFader::Instance) ScreenFader::Instance->FadeOut(1, nullptr, true);
    hr::AudioListener::SetVolume(PlayerProgress::Data().gameSettings.masterVolume);
    choice_ = LevelChoice::FromSave(modes, playersPrefabs, minimap.Get());
    if (!choice_) return LoadScene("LevelSelection");
    const LevelInfo& level = choice_->played();
    spawnedPlayer = choice_->SpawnTruck(playersPrefabs, minimap.Get());
    rewards_ =
        LevelRewards(choice_->mode, choice_->level, choice_->levelCount(), level.coinsReward);
    session_.Begin(level.isTimeBased, level.timeInMinutes * 60, hr::Time::GameTime());
    screens_.Open(*this, level);
    hr::Log::Info("Gameplay: level " + std::to_string(choice_->level + 1) + " of mode " +
                  std::to_string(choice_->mode + 1) + " started");
    choice_->LogEvent(hr::CloudServices::Get(), "level_start", 0);
}

void GameplayController::StartClockOnceDriving() {
    // The time is the player's from the moment they can drive: once the objective is read (its
    // screen closed), or from the first pedal or steer if they drive with it still up. The
    // level's par is the autopilot's time over the same span.
    if (!screens_.ObjectiveUp() || hr::VehicleInput::Get().player != hr::VehicleControls{})
        session_.CanDrive(hr::Time::GameTime());
}

void GameplayController::Update() {
    if (!session_.playing()) return;
    if (!session_.driving()) StartClockOnceDriving();
    const bool timeUp = session_.Tick(static_cast<float>(hr::Time::DeltaTime()));
    if (session_.timed()) screens_.ShowTime(session_.remaining());
    if (timeUp) Raise(LevelOutcome::TimeUp);
}

void GameplayController::WaitOnThePauseScreen(const std::string& line) {
    // No notice and no interstitial: the pause was not the player's.
    if (!session_.playing() || !pauseScreen || screens_.PauseUp()) return;
    screens_.Pause(false);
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
    TovrinStudio::MediationManager::OnReturnedFromBackground().Unsubscribe(returned_);
}

void GameplayController::OnApplicationFocus(bool focused) {
    // A player who turns to another window comes back to the level waiting on its pause screen.
    if (!focused) WaitOnThePauseScreen("Gameplay: paused while the window is away");
}

void GameplayController::RepositionPlayer() {
    const LevelInfo* level = CurrentLevel();
    if (!spawnedPlayer || !level || !level->spawnPosition) return;
    GameplayWorld::ResetTruck(*spawnedPlayer, *level->spawnPosition);
    hr::Log::Info("Gameplay: the truck is back at the spawn point");
}

void GameplayController::Raise(LevelOutcome outcome, float callDelay) {
    const OutcomeRule rule = RuleOf(outcome);
    const bool won = rule.state == GameState::Won;
    if (won) StartClockOnceDriving();
    if (!session_.Raise(outcome, hr::Time::GameTime())) return;
    const LevelInfo& level = choice_->played();
    // How the rig stands and the time are taken as it wins: what happens until the screen
    // shows (a reset, a roll) does not change the report or the stars.
    if (won) parked_ = GameplayWorld::ParkedIn(level, choice_->trailer.Get(), spawnedPlayer.Get());
    const GameplayWorld::Offset off = parked_.value_or(GameplayWorld::Offset{});
    if (won) rewards_.Rate(DrivenSeconds(), level.parSeconds, off.metres, off.degrees);
    const std::string line = "Gameplay: level " + std::to_string(choice_->level + 1);
    StartRoutine(screens_.Outcome(won, callDelay, [this, won, rule, line, &level] {
        const double seconds = hr::Time::GameTime() - session_.startedAt();
        if (!won) {
            screens_.ShowFailed(rule.failReason, rewards_.CanUnlockNext());
            hr::Log::Info(line + " failed, reason " + std::to_string(rule.failReason));
            choice_->LogEvent(hr::CloudServices::Get(), "level_fail", seconds,
                              {{"reason", static_cast<double>(rule.failReason)}});
            return;
        }
        if (spawnedPlayer) GameplayWorld::MuteTruck(*spawnedPlayer);
        screens_.ShowComplete({!rewards_.IsLastLevel(), rewards_.coins(), rewards_.rating(),
                               DrivenSeconds(), level.parSeconds, parked_});
        rewards_.PayWin();
        UpdateCoins();
        hr::Log::Info(line + " complete, " + std::to_string(rewards_.coins()) + " coins");
        choice_->LogEvent(hr::CloudServices::Get(), "level_complete", seconds,
                          {{"coins", static_cast<double>(rewards_.coins())}});
    }));
}

void GameplayController::DoubleCoins() {
    const int reward = rewards_.coins();
    rewards_.DoubleCoinsByVideo([self = hr::Handle<GameplayController>(this), reward] {
        if (!self) return;
        self->UpdateCoins();
        self->screens_.CountCoins(reward, 2 * reward);
    });
}

void GameplayController::WatchVideoGetCoins(int coins) {
    MenuServices::WatchVideoForCoins(coins, "Gameplay", *this, &GameplayController::UpdateCoins);
}

void GameplayController::CurrentLevelUnlock() {
    rewards_.UnlockNextByVideo([self = hr::Handle<GameplayController>(this)] {
        if (self) self->LoadScene("LevelSelection");
    });
}

void GameplayController::Next() {
    rewards_.Advance();
    GameManager& manager = GameManager::Instance();
    LoadScene(manager.testTruckUsed ? "PlayerSelection" : nextSceneName);
    manager.testTruckUsed = false;
}

void GameplayController::GotoMainMenu() {
    LoadScene("MainMenu");
    TovrinStudio::ExtraBannerAd::Instance().ShowBanner();
}
