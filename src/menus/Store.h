#pragma once
// The store panel: the player's coins, and coins for watching a rewarded video of the ad
// service (not the mediation manager).
#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"

class Store : public hr::Component {
  public:
    /// The coins shown on the panel (optional).
    hr::Handle<hr::Text> availableCoins;

    /// Shows the coins, if the panel has a coin text.
    void UpdateCoins();
    /// Adds coins, saves the game and shows the new amount.
    void GiveCoins(int coinsToGive);
    /// Bound to the panel's reward button: a rewarded video for placement MainMenu, then
    /// `count` coins once the reward was earned; the toast when no video is ready.
    void WatchAdToGetCoins(int count);

  protected:
    void OnEnable() override;
};
