/*
 * Keeps the panel's coin text in step with the player's coins: it is refreshed when the panel is
 * enabled and after each payment made through GiveCoins, which is also where a rewarded video ends
 * while the panel exists.
 */
#include "menus/Store.h"

#include "ads/PlacementName.h"
#include "ads/service/TovrinAds.h"
#include "data/PlayerProgress.h"
#include "platform/core/Log.h"
#include "shell/MenuServices.h"

void Store::UpdateCoins() {
    MenuServices::ShowCoins(availableCoins);
}

void Store::GiveCoins(int coinsToGive) {
    PlayerProgress::AddCoins(coinsToGive);
    hr::Log::Info("Store: " + std::to_string(coinsToGive) + " coins given");
    UpdateCoins();
}

void Store::WatchAdToGetCoins(int count) {
    using TovrinStudio::PlacementName;
    TovrinStudio::TovrinAds& ads = TovrinStudio::TovrinAds::Instance();
    if (!ads.IsRewardedVideoLoaded(PlacementName::MainMenu)) {
        MenuServices::ShowVideoNotAvailable();
        return;
    }
    // The callback can run after this call has returned, so it holds a handle it can test instead
    // of a bare pointer, and its own copy of count.
    ads.ShowRewardedVideo(PlacementName::MainMenu, [self = hr::Handle<Store>(this), count] {
        // The reward was earned: it is paid even if the panel has gone meanwhile.
        if (self) {
            self->GiveCoins(count);
        } else {
            PlayerProgress::AddCoins(count);
        }
    });
}

void Store::OnEnable() {
    UpdateCoins();
}
