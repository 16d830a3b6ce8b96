#pragma once
// The daily-reward component: a calendar of prizes, one per consecutive day, claimed from a
// panel with one card per day and a claim button.
//
// One claim per calendar day (Calendar). Claiming on the day after the last claim advances to
// the next day; after the last day the calendar starts again at day 1; a missed day starts
// again at day 1. A date before the last claim (the device's date set back) offers nothing
// until the calendar passes the last claim again. The state lives in the preference store
// under `prefsKey` + ".lastClaimDate" (day number) and ".lastClaimedDay" (1-based).
// What a prize pays is not this component's business: `onClaim` gets the 1-based day.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Widgets.h"

namespace hr {

/// One day's prize record, as the content lists them.
struct DailyPrize {
    std::string unit;  ///< what is won, as shown ("Coins")
    int amount = 0;    ///< coins paid; 0 or less pays none
    Sprite picture;
};

/// One card of the panel; card i shows day i + 1. Every part is optional.
struct DailyRewardCard {
    Handle<GameObject> card;
    Handle<Text> dayText;            ///< "Day 3"
    Handle<Text> prizeText;          ///< "300 Coins", or the unit alone
    Handle<Image> picture;           ///< the prize's picture
    Handle<GameObject> claimedMark;  ///< shown on the days claimed in the current run of days
    Handle<GameObject> todayMark;    ///< shown on the day that can be claimed now
};

class DailyReward : public Component {
  public:
    std::vector<DailyPrize> prizes;  ///< day d uses prizes[d - 1]; the cycle's length
    std::vector<DailyRewardCard> cards;
    Handle<Button> claimButton;  ///< interactable only while a prize can be claimed
    Handle<Text> statusText;     ///< what the player can do now (optional)
    std::string prefsKey = "DailyReward";
    /// Raised once per successful claim with the 1-based day.
    Event<int> onClaim;

    /// The saved calendar state.
    struct State {
        std::optional<int> lastClaimDate;  ///< day number of the last claim
        int lastClaimedDay = 0;            ///< 1-based day of that claim
    };
    /// What the calendar offers on a date: `day` is claimable now, or (not claimable) the day
    /// that comes next.
    struct Offer {
        bool claimable = false;
        int day = 1;
    };
    static Offer OfferFor(const State& state, int today, int cycleLength);

    State SavedState() const;
    Offer CurrentOffer() const;
    /// The prize of a 1-based day, or null.
    const DailyPrize* Prize(int day) const;
    /// Claims today's prize: records the claim, refreshes the panel, raises `onClaim`. Does
    /// nothing (one log line) when today's prize has been claimed.
    void Claim();
    /// Shows the calendar state on the cards, the claim button and the status text.
    void Refresh();

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    int shownDate_ = 0;
};

}  // namespace hr
