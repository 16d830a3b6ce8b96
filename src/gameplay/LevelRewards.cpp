/*
 * Turns the result of one level into changes of the saved progress, handing PlayerProgress the
 * mode, level and coins fixed at construction. Rate has to run before PayWin, which passes on the
 * stars it stored; unrated, they are 0. The two video methods reach the same pay and unlock
 * methods from a callback.
 */
#include "gameplay/LevelRewards.h"

#include "ads/mediation/MediationManager.h"
#include "data/PlayerProgress.h"
#include "platform/core/Log.h"
#include "shell/MenuServices.h"

LevelRewards::LevelRewards(int mode, int level, int levelCount, int coins)
    : mode_(mode), level_(level), levelCount_(levelCount), coins_(coins) {}

void LevelRewards::FitToLevels(const std::vector<int>& levelCounts) {
    PlayerProgress::FitToLevels(levelCounts);
}

void LevelRewards::Rate(float seconds, float parSeconds, float offMetres, float offDegrees) {
    rating_ = LevelStars::Rate(seconds, parSeconds, offMetres, offDegrees);
}

void LevelRewards::PayWin() {
    PlayerProgress::CompleteLevel(mode_, level_, levelCount_, coins_, rating_.stars);
}

void LevelRewards::PayDoubleCoins() const {
    PlayerProgress::AddCoins(coins_);
}

bool LevelRewards::CanUnlockNext() const {
    return !IsLastLevel() && PlayerProgress::CanOpenNextLevel(mode_, levelCount_);
}

bool LevelRewards::UnlockNext() const {
    return PlayerProgress::OpenNextLevel(mode_, levelCount_);
}

void LevelRewards::Advance() const {
    PlayerProgress::AdvanceLevel(levelCount_);
}

void LevelRewards::DoubleCoinsByVideo(std::function<void()> paid) const {
    // The callback holds its own copy of the rewards, so it never reads this object after the call
    // returns.
    TovrinStudio::MediationManager::Instance().ShowRewardedAd([rewards = *this, paid] {
        rewards.PayDoubleCoins();
        paid();
        hr::Log::Info("Gameplay: " + std::to_string(rewards.coins_) + " more coins for a video");
    });
}

void LevelRewards::UnlockNextByVideo(std::function<void()> opened) const {
    MenuServices::WatchMediatedVideo([rewards = *this, opened] {
        if (rewards.UnlockNext())
            hr::Log::Info("Gameplay: one more level of mode " + std::to_string(rewards.mode_ + 1) +
                          " unlocked by video");
        // Runs whether or not a level was opened; only the log line depends on that result.
        opened();
    });
}
