/*
 * Gives the menu screens one way to change and show the coins and to offer a rewarded video. The
 * coins live in GameDataManager's game data, which AddCoins changes without saving.
 * WatchVideoForCoins passes its work as a callback to WatchMediatedVideo, so nothing is credited
 * when no video is ready.
 */
#include "shell/MenuServices.h"

#include <algorithm>
#include <limits>

#include "ads/mediation/MediationManager.h"
#include "data/GameDataManager.h"
#include "platform/core/Log.h"
#include "shell/ScreenFader.h"
#include "shell/Toaster.h"

// The sum is formed in 64 bits so that it can't overflow before the clamp: 2147483600 + 100 gives
// 2147483700, stored as 2147483647.
void MenuServices::AddCoins(int amount) {
    std::int32_t& coins = GameDataManager::Instance().gameData.coins;
    const std::int64_t sum = static_cast<std::int64_t>(coins) + amount;
    coins = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::string MenuServices::CoinsText() {
    return std::to_string(GameDataManager::Instance().gameData.coins);
}

void MenuServices::ShowCoins(const hr::Handle<hr::Text>& text) {
    if (text) text->text = CoinsText();
}

void MenuServices::ShowVideoNotAvailable() {
    Toaster::Instance->ShowToast(ToastType::WARNING, kVideoNotAvailable, 1.5);
}

void MenuServices::FadeInScreen() {
    if (ScreenFader::Instance) ScreenFader::Instance->DoFade(1, 0, 1, nullptr, true);
}

void MenuServices::WatchMediatedVideo(std::function<void()> onRewarded) {
    TovrinStudio::MediationManager& mediation = TovrinStudio::MediationManager::Instance();
    if (!mediation.IsRewardedVideoLoaded()) {
        ShowVideoNotAvailable();
        return;
    }
    mediation.ShowRewardedAd(std::move(onRewarded));
}

void MenuServices::WatchVideoForCoins(int coins, const std::string& screen,
                                      std::function<void()> showCoins) {
    // The callback holds its own copies because it may run after this call has returned. Coins are
    // added before the save, so the save includes them.
    WatchMediatedVideo([coins, screen, showCoins = std::move(showCoins)] {
        AddCoins(coins);
        GameDataManager::Instance().SaveProgress();
        hr::Log::Info(screen + ": " + std::to_string(coins) + " coins for a video");
        showCoins();
    });
}
