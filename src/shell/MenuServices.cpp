/*
 * Shared services of the screens, without state of their own: they read the coins from the saved
 * progress and pass toasts, fades and videos on to the toaster, the fader and the mediation
 * manager. A video for coins goes through the same readiness gate as other mediated videos, so an
 * unready video ends in the toast and pays nothing.
 */
#include "shell/MenuServices.h"

#include "ads/mediation/MediationManager.h"
#include "data/PlayerProgress.h"
#include "platform/core/Log.h"
#include "shell/ScreenFader.h"
#include "shell/Toaster.h"

std::string MenuServices::CoinsText() {
    return std::to_string(PlayerProgress::Data().coins);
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
    // The callback runs after this call has returned, so it keeps its own copies of the screen
    // name and of showCoins. The coins are added before showCoins runs, which lets the screen
    // display the new total. showCoins is called untested and must not be empty.
    WatchMediatedVideo([coins, screen, showCoins = std::move(showCoins)] {
        PlayerProgress::AddCoins(coins);
        hr::Log::Info(screen + ": " + std::to_string(coins) + " coins for a video");
        showCoins();
    });
}
